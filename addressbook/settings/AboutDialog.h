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
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(platform::Launcher& launcher, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeLabels();
    void webAddressClicked();
    void mailAddressClicked();
    void closeClicked();

    platform::Launcher& launcher_;
    QFrame* contentPanel_;
    QLabel* holderLabel_;
    LinkLabel* webLink_;
    QLabel* mailCaption_;
    LinkLabel* mailLink_;
    QLabel* noticeLabel_;
    QPushButton* closeButton_;
};

} // namespace settings
