#include "ButtonPictures.h"
#include "ProgramIdentity.h"
#include "TrayIcon.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The window and tray pictures come from the icon theme once the package is installed; run from the build
// folder there is no such icon and the drawn pictures must stay exactly as they were.
class ThemeIconsTest : public QObject {
    Q_OBJECT

    static QIcon picture(const QString& which) {
        return which == QLatin1String("window") ? mainwindow::windowPicture() : tracker::trayIcon();
    }

    static void useThemeFolder(const QString& folder) {
        QIcon::setThemeSearchPaths({folder});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }

    // A theme of one size, as the package installs it, with the PNG the build rendered.
    static void installIcon(const QString& themeRoot, const QString& iconName) {
        const QString apps = themeRoot + QStringLiteral("/hicolor/32x32/apps");
        QVERIFY(QDir().mkpath(apps));
        QFile index(themeRoot + QStringLiteral("/hicolor/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        index.close();
        QVERIFY(QFile::copy(renderedIcon(iconName), apps + QLatin1Char('/') + iconName + QStringLiteral(".png")));
    }

    static QString renderedIcon(const QString& iconName) {
        return QStringLiteral(VELLUMAR_RENDERED_ICONS "/32x32/apps/") + iconName + QStringLiteral(".png");
    }

    static void addPictureRows() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<QList<QSize>>("drawnSizes");
        QTest::newRow("window") << "window" << VELLUMAR_DESKTOP_ID
                                << QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)};
        QTest::newRow("tray") << "tray" << NATALOG_DESKTOP_ID << QList<QSize>{QSize(32, 32)};
    }

private slots:
    void drawnPicturesWithoutTheme_data() { addPictureRows(); }
    void drawnPicturesWithoutTheme() {
        QFETCH(QString, which);
        QFETCH(QList<QSize>, drawnSizes);
        QTemporaryDir emptyTheme;
        useThemeFolder(emptyTheme.path());
        const QIcon icon = picture(which);
        QVERIFY(icon.name().isEmpty());
        QCOMPARE(icon.availableSizes(), drawnSizes);
    }

    void themePicturesWhenInstalled_data() { addPictureRows(); }
    void themePicturesWhenInstalled() {
        QFETCH(QString, which);
        QFETCH(QString, iconName);
        QTemporaryDir theme;
        installIcon(theme.path(), iconName);
        useThemeFolder(theme.path());
        const QIcon icon = picture(which);
        QCOMPARE(icon.name(), iconName);
        // A pixmap keeps premultiplied pixels: the file is compared after the same step.
        const QImage shown = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown, QImage(renderedIcon(iconName)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

QTEST_MAIN(ThemeIconsTest)
#include "tst_themeicons.moc"
