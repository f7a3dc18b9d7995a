#pragma once

#include <QLabel>

namespace settings {

// A label that looks like a link (bold, underlined, in the link colour, hand cursor) and reports a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace settings
