#pragma once
// A label that reports double clicks (hidden switches on captions).
#include <QLabel>
#include <functional>

class DoubleClickLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (onDoubleClick)
            onDoubleClick();
        QLabel::mouseDoubleClickEvent(event);
    }
};
