#include "QtTranslations.h"

#include "FileDialogLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace {

// Texts Qt's own widgets show that its Brazilian catalogue lacks.
class MissingQtTexts final : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        struct Text {
            const char* context;
            const char* english;
            const char16_t* portuguese;
        };
        // The kind of a folder and of the root in the file dialog's list.
        static constexpr Text kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", u"Pasta"},
            {"QAbstractFileIconProvider", "Drive", u"Unidade"},
        };
        if (!context || !sourceText)
            return {};
        for (const Text& text : kTexts)
            if (std::strcmp(context, text.context) == 0 &&
                std::strcmp(sourceText, text.english) == 0)
                return QString::fromUtf16(text.portuguese);
        return {};
    }
};

std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& InstalledGaps() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool UseQtTranslations(Language language) {
    // Dates, numbers and the names of file kinds in Qt's widgets follow the language too.
    QLocale::setDefault(NumberLocale(language));
    FileDialogLocale::Watch();
    for (std::unique_ptr<QTranslator>* installed : {&Installed(), &InstalledGaps()}) {
        if (*installed) {
            QCoreApplication::removeTranslator(installed->get());
            installed->reset();
        }
    }
    if (language == Language::English)
        return true;
    // Installed first, so Qt's own catalogue is asked before it.
    InstalledGaps() = std::make_unique<MissingQtTexts>();
    QCoreApplication::installTranslator(InstalledGaps().get());
    auto translator = std::make_unique<QTranslator>();
    // "qt_pt_BR" gathers the catalogues of every Qt module.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                          QStringLiteral("_"), QtTranslationsFolder()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    Installed() = std::move(translator);
    return true;
}
