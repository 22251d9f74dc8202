#pragma once
// KZV's translation tables: every text of the main window and the message
// texts looked up by id, in the eight languages.

// Registers KZV's tables with the text lookup (once, at start).
void RegisterKzvTexts();
