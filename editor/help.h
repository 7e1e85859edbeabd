#pragma once
// The help window (F1): the tile keys, the commands and an information box,
// shown over the editor screen until one key is pressed.

// The credit line of the information box (at most 61 characters).
extern const char* const Help_Credit_Line;

void Show_Help();
