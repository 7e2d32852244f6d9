#pragma once

#include <QStringView>
#include <span>

// The resource path of every file the program's resource files hold (":/images/…"),
// made at build time from those files.
std::span<const QStringView> KTArtworkCatalogue();
