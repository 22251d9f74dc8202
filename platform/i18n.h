#pragma once
// Texts looked up by id in the active language. Each program registers its
// tables (one row per form text or message id, one text per language) at
// start; a language switch notifies every form so it re-reads its texts.
#include <QObject>
#include <QString>
#include <QStringList>
#include <span>

namespace platform {

// Language numbers as the add-ons receive them on their command line.
enum Language : int {
    German = 1,
    English = 2,
    Dutch = 3,
    French = 4,
    Italian = 5,
    Polish = 6,
    Spanish = 7,
    Czech = 8,
};
constexpr int LanguageCount = 8;

// One translatable text: its id and its text in languages 1..8 (UTF-8).
struct TextRow
{
    const char *id;
    const char *texts[LanguageCount];
};

// Adds a table under a name (the form it belongs to; used in the export).
// A second registration under the same name replaces the first.
void RegisterTexts(const QString &table, std::span<const TextRow> rows);

// The text of `id` in the active language (or in `language`); German when
// the language has none, the id itself when no table knows it.
QString Text(const QString &id);
QString Text(const QString &id, int language);
bool HasText(const QString &id);

int ActiveLanguage();
// Switches every registered form to language 1..8. A number out of range
// leaves the active language unchanged and returns false.
bool SetActiveLanguage(int language);

// Ids (as "table:id") that lack a text in some language, and ids that two
// rows define; both lists are empty for sound tables.
QStringList MissingTranslations();
QStringList DuplicateTextIds();

// Writes every registered row to a ";"-separated file: a header line, then
// table;id;text 1;...;text 8. Fields with ";", quotes or line breaks are
// quoted. Overwrites an existing file; false when it cannot be written.
bool ExportTranslations(const QString &fileName);

// Emits languageChanged after every successful switch.
class LanguageNotifier : public QObject
{
    Q_OBJECT
public:
    static LanguageNotifier &instance();
signals:
    void languageChanged(int language);
};

} // namespace platform
