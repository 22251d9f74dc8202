#pragma once
// Texts of the network page's connect sequence and of the LAN scan dialog.
void RegisterConnectTexts();
