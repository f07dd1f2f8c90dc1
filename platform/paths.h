#pragma once

#include <QString>

// The program names its files by their fixed Windows paths ("c:\cvglim\wd\wd.ddt").
// These functions map such a path onto the host file system.
namespace stepview::platform {

// The folder that stands for drive C: on this host. On Windows "c:/"; elsewhere the folder
// named by STEPVIEW_DRIVE_C, or $XDG_DATA_HOME/stepview/drive_c when that is unset. A
// relative STEPVIEW_DRIVE_C is taken from the folder that was current when the program
// started, whatever folder is current now.
QString driveRoot();

// Maps a Windows path to the host: unchanged on Windows; elsewhere drive C: becomes
// driveRoot() and backslashes become slashes. The program names no other drive; a path
// on one is returned with slashes only.
QString hostPath(const QString& windowsPath);

// Like hostPath(), but where the exact name does not exist, a file or folder whose name
// differs only in letter case is taken instead (Windows file names ignore case).
// Returns the mapped path unchanged when nothing matches.
QString findPath(const QString& windowsPath);

// The folder of the running program's executable. stepview1 and stepview2 are installed
// there side by side. Needs a QCoreApplication.
QString programFolder();

// The file an executable's Windows path names. On Windows the path itself. Elsewhere the
// ".exe" is dropped, and an executable directly in "c:\cvglim\" (the program's folder on
// Windows: "c:\cvglim\stepview1.exe", "c:\cvglim\stepview2.exe") is the file of that name
// in programFolder(), not in the lesson library, so that whoever can write the library
// cannot change what runs. Letter case is matched as findPath() does. Any other executable
// path maps like findPath().
QString executableHostPath(const QString& windowsExePath);

// Makes the folder a Windows path names the current folder. False when it cannot.
bool changeCurrentFolder(const QString& windowsPath);

}  // namespace stepview::platform
