#include "TFormAbaut.h"

#include "DialogLook.h"
#include "LinkLabel.h"
#include "MakerAddresses.h"

#include "Launcher.h"

#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace settings {
namespace {

const QString kNotice = QStringLiteral("© Разработчики Vellumar, 2026.\n"
                                       "Программа распространяется\n"
                                       "бесплатно, «как есть», без каких-\n"
                                       "либо гарантий. Авторы не отвечают\n"
                                       "за утрату данных и иной ущерб от\n"
                                       "её использования. Копировать и\n"
                                       "передавать программу можно\n"
                                       "только целиком, без изменений\n"
                                       "и без взимания платы.");

template <typename Label>
Label* Place(Label* label, const char* name, const QRect& place) {
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

// A link is as wide as its text needs, up to the panel's right edge.
void FitLink(QLabel& link, int right) {
    const int width = std::max(link.width(), link.sizeHint().width());
    link.resize(std::min(width, right - link.x()), link.height());
}

} // namespace

TFormAbaut::TFormAbaut(platform::Launcher& launcher, QWidget* parent) : QDialog(parent), launcher_(launcher) {
    setObjectName(QStringLiteral("TFormAbaut"));
    setWindowTitle(QStringLiteral("О программе"));
    MakeFixedDialog(*this, 238, 241);

    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameStyle(QFrame::Box | QFrame::Sunken); // the grooved frame
    RzPanel1->setGeometry(0, 0, 238, 241);
    MakeLabels();

    FlatButtonClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                      QStringLiteral("Закрыть"), RzPanel1);
    Place(FlatButtonClose, "FlatButtonClose", QRect(144, 208, 81, 25));
    FlatButtonClose->setFlat(true);
    FlatButtonClose->setAutoDefault(false);

    connect(RzLabel5, &LinkLabel::clicked, this, &TFormAbaut::RzLabel5Click);
    connect(RzLabel6, &LinkLabel::clicked, this, &TFormAbaut::RzLabel6Click);
    connect(FlatButtonClose, &QPushButton::clicked, this, &TFormAbaut::FlatButtonCloseClick);
}

void TFormAbaut::MakeLabels() {
    RzLabel3 = Place(new QLabel(QStringLiteral("Сайт программы:"), RzPanel1), "RzLabel3", QRect(16, 24, 89, 13));
    RzLabel5 = Place(new LinkLabel(QString::fromLatin1(kMakerWebText), RzPanel1), "RzLabel5", QRect(112, 24, 118, 13));
    RzLabel4 = Place(new QLabel(QStringLiteral("E-Mail:"), RzPanel1), "RzLabel4", QRect(16, 40, 32, 13));
    RzLabel6 =
        Place(new LinkLabel(QString::fromLatin1(kMakerMailAddress), RzPanel1), "RzLabel6", QRect(56, 40, 95, 13));
    RzLabel2 = Place(new QLabel(kNotice, RzPanel1), "RzLabel2", QRect(8, 72, 221, 117));
    RzLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FitLink(*RzLabel5, RzPanel1->width() - 4);
    FitLink(*RzLabel6, RzPanel1->width() - 4);
}

void TFormAbaut::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverOwner(*this);
}

// The addresses are the program's own constants, never the labels' texts; the outcome is not examined.
void TFormAbaut::RzLabel5Click() {
    launcher_.OpenUrl(QUrl(QString::fromLatin1(kMakerWebAddress)));
}

void TFormAbaut::RzLabel6Click() {
    launcher_.OpenUrl(QUrl(QStringLiteral("mailto:%1?subject=%2")
                               .arg(QString::fromLatin1(kMakerMailAddress), QString::fromLatin1(kMakerMailSubject))));
}

void TFormAbaut::FlatButtonCloseClick() {
    reject();
}

} // namespace settings
