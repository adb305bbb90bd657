#pragma once
// Where the running Lumiscribe answers on the user's session bus: one object, one
// interface, one method without arguments per action of the form.
#include <QString>
#include <string>

inline const QString kBusName = QStringLiteral("org.lumiscribe.Lumiscribe");
inline const QString kBusPath = QStringLiteral("/org/lumiscribe/Lumiscribe");
inline const QString kBusInterface = QStringLiteral("org.lumiscribe.Lumiscribe");
// The answer to an action that came while a modal box (a question, an error) was open.
inline const QString kBusErrorBusy = QStringLiteral("org.lumiscribe.Lumiscribe.Error.Busy");

// The method of an action: "next-mode" is NextMode, "copy-ink" CopyInk.
QString BusMethodName(const std::string& action);
