#pragma once
// Binds widget texts to text ids, so that a language switch renames every
// bound control of a form at once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

class FormTexts : public QObject
{
    Q_OBJECT
public:
    explicit FormTexts(QObject *parent = nullptr);

    // The text of labels, buttons and check boxes, the title of group
    // boxes and the window title of top-level widgets (by the widget's kind).
    void bind(QWidget *widget, const char *id);
    // The tool tip of a widget.
    void bindToolTip(QWidget *widget, const char *id);
    // Anything else: `apply` receives the text; it stops with `owner`.
    void bindCustom(QObject *owner, const char *id, std::function<void(const QString &)> apply);

    // Sets every bound text in the active language (runs on every switch).
    void retranslate();

signals:
    void retranslated();

private:
    struct Binding
    {
        QPointer<QObject> owner;
        QString id;
        std::function<void(const QString &)> apply;
    };
    std::vector<Binding> bindings_;
};

} // namespace platform
