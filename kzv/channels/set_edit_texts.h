#pragma once
// The channel-list editor's translation table: the captions and hints of its
// controls and its message texts, in the eight languages (ids "SetEditFrm.*").

// Registers the table with the text lookup; registering again is harmless.
void RegisterSetEditTexts();
