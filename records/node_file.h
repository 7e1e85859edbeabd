#pragma once
// The node file (the door game names it "PLGRUSE.FLG"): six lines of text, each
// ended by CR LF, that keep a second node from running the door on the same
// day. The first five lines are a notice for whoever finds the file; the
// sixth holds the node number alone. Its date is the file's own (the date of
// its last write), not anything in its bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The file's bytes for `program` in use on `node`.
std::string EncodeNodeFile(const std::string& program, int32_t node);

// The sixth line's text: lines end at LF, a CR before it is dropped, and a
// last line without an end counts. Nothing when the bytes hold fewer than six
// lines. The text is returned as it stands, so that the door kit reads the
// number with its own number routine.
std::optional<std::string> DecodeNodeFileNodeLine(std::span<const uint8_t> bytes);
