#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class Launcher;
}

namespace settings {

class LinkLabel;

// The About box: the rights holder, the maker's web and e-mail addresses as links, and the notice.
class TFormAbaut : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbaut(platform::Launcher& launcher, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeLabels();
    void RzLabel5Click();
    void RzLabel6Click();
    void FlatButtonCloseClick();

    platform::Launcher& launcher_;
    QFrame* RzPanel1;
    QLabel* RzLabel3;
    LinkLabel* RzLabel5;
    QLabel* RzLabel4;
    LinkLabel* RzLabel6;
    QLabel* RzLabel2;
    QPushButton* FlatButtonClose;
};

} // namespace settings
