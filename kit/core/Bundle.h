#pragma once

#include <QString>

// The application bundle's resources looked up by name and type, as the platform's main
// bundle finds them. They are compiled in under ":/bundle/<name>.<type>"; a file that the
// players and readers can open is made for each one on first use (in the app's tmp folder).
namespace kit::Bundle {

// The resource's file, or "" when the bundle has no such resource.
QString pathForResource(const QString& name, const QString& type);

}  // namespace kit::Bundle
