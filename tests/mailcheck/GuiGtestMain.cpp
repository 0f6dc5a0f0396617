// gtest main with a QApplication on the offscreen platform: the tests open the account form and
// the password prompt and run the event loop while the POP3 worker reports.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Temporary folders are named after the application; a short name keeps the private
    // Dovecot's socket paths under the length a Unix socket allows.
    QCoreApplication::setApplicationName(QStringLiteral("mc"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
