/*
 * Keeps every registered text table in one process-wide registry, indexed by lower-cased id, and
 * serves lookups, language switches, consistency checks and a ";"-separated export from it.
 * RegisterTexts copies the rows and rebuilds the index. Text, HasText and the checks read the
 * tables in registration order. SetActiveLanguage changes the shared active language and emits the
 * signal of the LanguageNotifier singleton.
 */
#include "platform/i18n.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <map>
#include <vector>

namespace platform {

namespace {

struct Registry
{
    // table name -> its rows, kept in registration order for the export
    std::map<QString, std::vector<TextRow>> tables;
    // Table names in order of first registration; a replaced table keeps its place, so the export
    // order stays stable.
    std::vector<QString> order;
    // Points into the vectors held in tables, so it must be rebuilt whenever a vector is replaced.
    // When two rows share an id, the row of the later table in order wins, because insert
    // overwrites.
    QHash<QString, const TextRow *> byId; // lower-case id -> row
    int active = German;

    void reindex()
    {
        byId.clear();
        for (const QString &name : order)
            for (const TextRow &row : tables[name])
                byId.insert(QString::fromUtf8(row.id).toLower(), &row);
    }
};

Registry &registry()
{
    // A function-local static is built on first use, so registrations made from other static
    // initialisers find it ready.
    static Registry r;
    return r;
}

QString csvField(const QString &text)
{
    // Quotes only when the text holds the separator, a quote or a line break, and doubles any
    // inner quotes: say "hi" becomes "say ""hi""".
    if (!text.contains(';') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QString quoted = text;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

const char *const languageNames[LanguageCount] = {"Deutsch", "English", "Nederlands", "Français",
                                                  "Italiano", "Polski", "Español", "Čeština"};

} // namespace

void RegisterTexts(const QString &table, std::span<const TextRow> rows)
{
    Registry &r = registry();
    if (r.tables.find(table) == r.tables.end())
        r.order.push_back(table);
    // Assigning a new vector frees the old rows that byId may still point at; the reindex right
    // after makes the index valid again.
    r.tables[table] = std::vector<TextRow>(rows.begin(), rows.end());
    r.reindex();
}

QString Text(const QString &id, int language)
{
    const Registry &r = registry();
    const TextRow *row = r.byId.value(id.toLower(), nullptr);
    if (!row)
        return id;
    // Out-of-range numbers read as German, so Text(id, 9) returns the German text.
    if (language < 1 || language > LanguageCount)
        language = German;
    const char *text = row->texts[language - 1];
    // An empty or missing translation falls back to the German column, texts[0].
    if (!text || !*text)
        text = row->texts[0];
    return QString::fromUtf8(text ? text : "");
}

QString Text(const QString &id)
{
    return Text(id, registry().active);
}

bool HasText(const QString &id)
{
    return registry().byId.contains(id.toLower());
}

int ActiveLanguage()
{
    return registry().active;
}

bool SetActiveLanguage(int language)
{
    if (language < 1 || language > LanguageCount)
        return false;
    registry().active = language;
    emit LanguageNotifier::instance().languageChanged(language);
    return true;
}

QStringList MissingTranslations()
{
    QStringList missing;
    Registry &r = registry();
    for (const QString &name : r.order)
        for (const TextRow &row : r.tables[name])
            for (int i = 0; i < LanguageCount; ++i)
                if (!row.texts[i] || !*row.texts[i]) {
                    missing << name + ':' + QString::fromUtf8(row.id) + ':' + languageNames[i];
                }
    return missing;
}

QStringList DuplicateTextIds()
{
    QStringList duplicates;
    QSet<QString> seen;
    Registry &r = registry();
    for (const QString &name : r.order)
        for (const TextRow &row : r.tables[name]) {
            const QString id = QString::fromUtf8(row.id).toLower();
            if (seen.contains(id))
                duplicates << name + ':' + QString::fromUtf8(row.id);
            seen.insert(id);
        }
    return duplicates;
}

bool ExportTranslations(const QString &fileName)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only when commit succeeds, so a
    // failed export leaves any old file untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList header{"Form", "Id"};
    for (const char *name : languageNames)
        header << QString::fromUtf8(name);
    QByteArray out = header.join(';').toUtf8() + "\r\n";
    Registry &r = registry();
    for (const QString &name : r.order)
        for (const TextRow &row : r.tables[name]) {
            QStringList fields{csvField(name), csvField(QString::fromUtf8(row.id))};
            for (int i = 0; i < LanguageCount; ++i)
                fields << csvField(QString::fromUtf8(row.texts[i] ? row.texts[i] : ""));
            out += fields.join(';').toUtf8() + "\r\n";
        }
    file.write(out);
    return file.commit();
}

LanguageNotifier &LanguageNotifier::instance()
{
    static LanguageNotifier notifier;
    return notifier;
}

} // namespace platform
