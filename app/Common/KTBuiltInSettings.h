#pragma once

// Hands the kit what the app fixes at build time: the built-in constants (the values
// config/app.ini documents), the setting that names an extra CA file, the name of the
// app's data folder and the credential store's service name. Called once at start,
// before any setting is read.
void KTInstallBuiltInSettings();
