#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The app's own folder tree, laid out as on the phone: home/Documents, home/tmp,
// home/tmp/avatars, home/Library/appdata/chatbuffer. Folders are owner-only
// (0700), files are written atomically and owner-only (0600).
namespace kit::Files {

// The app's data root (the platform's app-local data folder, never $HOME itself).
// Created on first use.
QString home();
// The folder name home() uses inside the shared data folder when the platform has no
// app-local one (no application name set); the program's own name.
void setAppFolderName(const QString& name);
// Points home() elsewhere (tests give each case a fresh folder); empty restores.
void setHome(const QString& path);

QString documents();
QString tmp();
QString avatars();
QString chatBuffer();

bool exists(const QString& path);
// mkdir -p; every folder it creates is 0700. True when the folder exists afterwards.
bool makePath(const QString& path);
// Removes a file or a whole folder. True when nothing is left at path.
bool remove(const QString& path);
// Names of the entries in dir (no "." / ".."), sorted; empty when dir is missing.
QStringList list(const QString& dir);

// Replaces path with bytes in one step (a reader sees the old or the new file,
// never half of one), mode 0600. Creates the parent folder when missing.
bool writeAtomic(const QString& path, const QByteArray& bytes);
// The whole file, or an empty array when it cannot be read.
QByteArray read(const QString& path);

// dir/fileName when fileName is a plain file name that stays inside dir, else "".
// Names from data or peers go through here: "", ".", "..", anything holding "/",
// "\\" or NUL, and links leading out of dir are refused.
QString containedPath(const QString& dir, const QString& fileName);

}  // namespace kit::Files
