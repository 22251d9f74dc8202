#pragma once
// Guidedesk's texts in German and English. Guidedesk speaks only these two;
// every other KZV language shows English.
void RegisterGuidedeskTexts();
