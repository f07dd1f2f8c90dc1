#pragma once

#include <QString>
#include <QtGlobal>

// The folder of the practice copies and what in it is the program's own. The folder may
// hold anything of the user's: only files the program made there are ever removed, and the
// folder is never reached through a link.
namespace stepview::media {

// Makes the copies' folder where it is missing (its parent as any folder, the folder itself
// readable by its owner only) and checks that it can be trusted: a real folder, no link,
// owned by this user; its rights are narrowed to the owner where they are wider. False,
// with the reason, otherwise: then no copy is made.
bool prepareCopyFolder(const QString& folder, QString* why = nullptr);

// The name of a copy: 32 hex digits of its key, then ".mkv".
bool isCopyName(const QString& name);

// The tag that marks a copy as made by this program; its value is the copy's name without
// ".mkv".
inline constexpr char kCopyTag[] = "STEPVIEW_COPY";

// True for a copy this program made: named as one, a plain file (no link) of this user's,
// and carrying its tag with its own name near its start.
bool isOwnCopy(const QString& path);

// The key of a lesson file's copy: its path, size, modification time, file number and
// change time, so that a file replaced by another of the same size and time has a key of
// its own. Empty for what is not a file.
QString copyKey(const QString& file);

// Removes the program's own copies, least recently used first, until they fit limitBytes;
// keep stays. A copy's temporary file that a program stopped in left behind (older than an
// hour, and carrying the tag) goes too. Nothing else in the folder is touched.
void trimCopies(const QString& folder, qint64 limitBytes, const QString& keep);

}  // namespace stepview::media
