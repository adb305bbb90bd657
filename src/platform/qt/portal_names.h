#pragma once
// What every client of the desktop portal names: its service and object, and the objects it
// makes for a caller (a request, a session) at paths built from the caller's bus name and a
// token the caller chooses, so that the caller can listen there before it asks.
#include <QString>

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kPortalSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The path of the `kind` object ("request", "session") that the portal makes for `token`: the
// caller's unique name without its colon, dots as underscores.
QString PortalObjectPath(const QString& kind, const QString& unique_name, const QString& token);

// A token no other request or session of this process has used.
QString NextPortalToken();

// A name for a connection of its own to the bus: each portal client has one.
QString NextPortalConnectionName();
