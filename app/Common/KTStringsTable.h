#pragma once

// The app's main strings table: the Chinese texts of the keys that the chat, call and
// device code look up (call states and buttons, the device services' errors, the chat
// list's connection line). Texts keyed by the Chinese text itself need no entry.
// Installed once at start, after the built-in settings.
void KTInstallStringsTable();
