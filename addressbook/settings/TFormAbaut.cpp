#include "TFormAbaut.h"

#include "DialogLook.h"
#include "LinkLabel.h"
#include "MakerAddresses.h"

#include "Launcher.h"

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace settings {
namespace {

const QStringList kNotice = {QStringLiteral("© Разработчики Vellumar, 2026."),
                             QStringLiteral("Программа распространяется"),
                             QStringLiteral("бесплатно, «как есть», без каких-"),
                             QStringLiteral("либо гарантий. Авторы не отвечают"),
                             QStringLiteral("за утрату данных и иной ущерб от"),
                             QStringLiteral("её использования. Копировать и"),
                             QStringLiteral("передавать программу можно"),
                             QStringLiteral("только целиком, без изменений"),
                             QStringLiteral("и без взимания платы.")};

// Nine lines must fit the 117 pixels of the label whatever face stands in for "MS Sans Serif",
// so the line pitch is fixed at the 13 pixels the layout was drawn with.
QString NoticeHtml() {
    QStringList lines;
    for (const QString& line : kNotice) {
        lines.append(line.toHtmlEscaped());
    }
    return QStringLiteral("<p style=\"margin:0; line-height:13px; -qt-line-height-type:fixed\">%1</p>")
        .arg(lines.join(QStringLiteral("<br>")));
}

template <typename Label>
Label* Place(Label* label, const char* name, const QRect& place) {
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

// A label is as wide as its text needs, up to the panel's right edge: the designed widths were
// measured with "MS Sans Serif", and the face standing in for it may be wider.
void FitText(QLabel& label, int right) {
    const int width = std::max(label.width(), label.sizeHint().width());
    label.resize(std::min(width, right - label.x()), label.height());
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
    RzLabel2 = Place(new QLabel(NoticeHtml(), RzPanel1), "RzLabel2", QRect(8, 72, 221, 117));
    RzLabel2->setTextFormat(Qt::RichText);
    RzLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {RzLabel3, static_cast<QLabel*>(RzLabel5), RzLabel4, static_cast<QLabel*>(RzLabel6)}) {
        FitText(*label, RzPanel1->width() - 4);
    }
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
