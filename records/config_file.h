#pragma once
// "PLGR.CFG" on a file that the caller has opened: the one reader of the
// door game and the setup program, and the setup program's writer. The
// record's bytes are config_record.h's. Nothing here opens, closes or ends
// anything: a failing seek, read or write comes back as its run-time error code.
#include "platform/files.h"
#include "records/config_record.h"

// Reads record 0 of an open file. A file shorter than one record is a read
// error (100) and rec is left unchanged: the door game cannot use such a file.
// Returns 0 or a run-time error code.
int ReadConfigRecord(RecFile& f, ConfigRecord& rec);

// Reads whatever the file holds of record 0, over the defaults: a cut file
// keeps every field it still holds, the rest become defaults, and `was_short`
// tells the caller so. Returns 0 or a run-time error code.
int ReadConfigRecordSalvage(RecFile& f, ConfigRecord& rec, bool& was_short);

// Writes the record as record 0 (the file's first 114 bytes; anything after
// them is left alone). Returns 0 or a run-time error code.
int WriteConfigRecord(RecFile& f, const ConfigRecord& rec);
