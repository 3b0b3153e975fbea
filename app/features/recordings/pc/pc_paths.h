#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zv {

// Where recordings go and what their files are called, and the guards on deleting them. Pure
// functions on text, except where a comment says the file system is asked. Paths use "/".

// The volume the recordings folder lies on, as the recordings screens name it.
inline const QString kPcVolumeLabel = QStringLiteral("This computer");

// The recordings folder: `moviesLocation` + "/ZelvoView"; none when the location is empty or
// relative (then the recorder refuses to record).
std::optional<QString> pcRecordingsFolderIn(const QString &moviesLocation);
// The same for the user's Videos folder (QStandardPaths::MoviesLocation).
std::optional<QString> pcDefaultRecordingsFolder();

// Drops trailing "/" one at a time while the text is longer than one character.
QString pcNormaliseFolder(const QString &path);

// The start stamp of a file name in local time: "2026-03-05_2107".
QString pcRecordingStamp(qint64 startMs);

// The file of part `partIndex` (from 0) of a recording: folder, "/", recordingNamePrefix of the
// title, "_", the stamp, then ".ts" for part 0 and "_part" + (index + 1) + ".ts" after it, so
// the second part is "_part2" and no part carries the number 1.
QString pcPartPath(const QString &folder, const QString &title, qint64 startMs, int partIndex);

// Whether the address names an HLS playlist: its path (query and fragment cut) ends with
// ".m3u8" in any case.
bool pcIsHls(const QString &url);

// Whether `path` is an entry directly inside `folder` (not the folder, not in a sub-folder, not
// "." or ".."). Names compare exactly, as the file systems here are case-sensitive, and the
// entry's parent counts as the folder only when both resolve to the same existing directory
// (asks the file system; a missing folder holds nothing).
bool pcIsInsideFolder(const QString &folder, const QString &path);

// Whether two paths name the same recording file: the same name, exactly, in the same
// directory (the same text, or both resolving to one existing directory). The ownership check
// of running captures and the same-file rule between bookings use it.
bool pcSameFile(const QString &a, const QString &b);

// Whether a name is one the recorder writes and may delete: it ends with ".ts" in any case.
bool pcIsRecordingFileName(const QString &name);

enum class PcDeleteOutcome {
    deleted,
    outsideFolder, // not directly inside the recordings folder
    notRecording,  // not a ".ts" name, or a directory
    missing,       // nothing there
    failed,        // the system refused; `why` says how
};

struct PcDeleteResult
{
    PcDeleteOutcome outcome = PcDeleteOutcome::failed;
    QString why; // the system's wording when the outcome is `failed`
};

// Deletes a recording file for good. A link is removed itself, never what it points to.
PcDeleteResult pcDeleteRecordingFile(const QString &folder, const QString &path);

} // namespace zv
