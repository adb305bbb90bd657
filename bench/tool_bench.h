#pragma once
// The drawing of one pointer move for each tool at its largest size, on both surfaces.
void RegisterToolBenchmarks();
