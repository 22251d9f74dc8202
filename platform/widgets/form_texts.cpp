/*
 * Keeps a list of widget texts tied to text ids and rewrites them all whenever the language
 * notifier reports a switch.
 */
#include "platform/widgets/form_texts.h"

#include "platform/i18n.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace platform {

FormTexts::FormTexts(QObject *parent) : QObject(parent)
{
    connect(&LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            &FormTexts::retranslate);
}

void FormTexts::bind(QWidget *widget, const char *id)
{
    std::function<void(const QString &)> apply;
    // Checked in this order, so a widget that is none of the three kinds gets its window title
    // set.
    if (auto *label = qobject_cast<QLabel *>(widget))
        apply = [label](const QString &t) { label->setText(t); };
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        apply = [button](const QString &t) { button->setText(t); };
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        apply = [box](const QString &t) { box->setTitle(t); };
    else
        apply = [widget](const QString &t) { widget->setWindowTitle(t); };
    bindCustom(widget, id, std::move(apply));
}

void FormTexts::bindToolTip(QWidget *widget, const char *id)
{
    bindCustom(widget, id, [widget](const QString &t) { widget->setToolTip(t); });
}

void FormTexts::bindCustom(QObject *owner, const char *id, std::function<void(const QString &)> apply)
{
    Binding b{owner, QString::fromUtf8(id), std::move(apply)};
    // Applied once right away, so a bound control shows its text before any language switch.
    b.apply(Text(b.id));
    bindings_.push_back(std::move(b));
}

void FormTexts::retranslate()
{
    // Bindings whose owner was destroyed stay in the list but are skipped, since QPointer then
    // reads null.
    for (const Binding &b : bindings_)
        if (b.owner)
            b.apply(Text(b.id));
    emit retranslated();
}

} // namespace platform
