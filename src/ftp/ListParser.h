#pragma once

#include <QByteArrayView>

struct FtpFileInfo;

// Parsing of UNIX `ls -l` listing lines:
//
//   -rw-r--r--   1 owner group  1234 Jan  5 12:34 my file.txt     time form: within the year
//   drwxr-xr-x   2 owner group  4096 Mar 17  2021 pub              year form
//   lrwxrwxrwx   1 owner group     7 Feb 29 08:00 link -> target   a link is named "link" and
//                                                                   is never a folder
//
// The first eight fields are cut at runs of spaces; the name is every byte after the single
// space that follows the eighth, so leading and inner runs of spaces in names survive.
namespace ListParser {

// Fills `info` from one line; every line yields a record. `now` (seconds since 1970) decides
// the year of the time form.
bool ParseListLine(QByteArrayView line, FtpFileInfo& info, qint64 now);

// The listed local date "Mon D HH:MM" or "Mon D YYYY" in seconds since 1970; 0 when it does
// not parse. A time form gets the year that puts it nearest to `now`.
qint64 ParseListDate(QByteArrayView month, QByteArrayView day, QByteArrayView timeOrYear,
                     qint64 now);

// Fills `info` from one MLSD line (RFC 3659): facts, one space, then the name's exact bytes.
//
//   type=file;size=1234;modify=20260105123400; my file.txt     modify: UTC, seconds optional
//   type=dir;modify=20210317000000;UNIX.mode=0755; pub           a fraction after them
//   type=cdir;modify=20210317000000; /pub                       the listed folder itself and
//   type=pdir;modify=20210317000000; ..                         its parent: no entry
//   type=OS.unix=slink:/srv/docs;size=9; docs                   a link: never a folder
//
// False for a line that names no entry (cdir, pdir, no name).
bool ParseMlsdLine(QByteArrayView line, FtpFileInfo& info);

} // namespace ListParser
