#pragma once
// Undo and redo of the largest stroke there is, and what a long history keeps.
void RegisterUndoBenchmarks();
