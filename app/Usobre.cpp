/*
 * Builds the about box: a gradient caption, an optional animated inbox picture, the version, a
 * short description and the makers' line, with each text picked by the language passed in. The
 * constructor stacks everything in one vertical column with Help and Ok at the bottom. showAbout
 * builds a box on the stack and runs it modally through the current prompter, so the box is freed
 * when exec returns. The language is kept so that Help opens the index topic in the same language.
 */
#include "Usobre.h"
#include "Language.h"

#include "GradientCaption.h"
#include "QorVersion.h"

#include "AppPaths.h"
#include "Prompter.h"
#include "UHelp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

TFSobre::TFSobre(Language language, QWidget* parent) : QDialog(parent), m_language(language) {
    const Language l = language;
    setObjectName(QStringLiteral("TFSobre"));
    setWindowTitle(Pick(l, "Sobre o Qor", "About Qor"));

    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this, Pick(l, "Sobre o Qor", "About Qor"));
    layout->addWidget(RxGradientCaption1);

    // The inbox header of the language in use; the box is complete without it.
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    // The picture file name follows the language. When the file is missing, or the movie cannot
    // read it, the label stays empty and the rest of the box is laid out the same way.
    const QString picture = AppPaths::ImagesDir() + Pick(l, "FCaixadeEntrada.gif", "Finbox.gif");
    if (QFileInfo(picture).isFile()) {
        m_movie = new QMovie(picture, QByteArray(), this);
        if (m_movie->isValid()) {
            Picture->setMovie(m_movie);
            m_movie->start();
        }
    }
    layout->addWidget(Picture);

    // The version string is read as Latin-1 and shown in bold after the program name.
    LProgram = new QLabel(QStringLiteral("<b>Qor %1</b>").arg(QLatin1String(kQorVersion)), this);
    LProgram->setObjectName(QStringLiteral("LProgram"));
    layout->addWidget(LProgram);

    LAbout = new QLabel(
        Pick(l,
             "O Qor mantém as mensagens indesejadas fora das suas caixas postais POP3. Ele "
             "examina cada mensagem ainda no servidor, marca as suspeitas com os motivos da "
             "marca e exclui somente as que você confirmar.",
             "Qor keeps unwanted mail out of your POP3 mailboxes. It looks at every message "
             "while it is still on the server, marks the suspect ones with the reasons for the "
             "mark and deletes only those you confirm."),
        this);
    LAbout->setObjectName(QStringLiteral("LAbout"));
    LAbout->setWordWrap(true);
    layout->addWidget(LAbout);

    LMaker = new QLabel(Pick(l,
                             "Feito pela equipe do Qor. Software livre, sob a Licença Pública "
                             "Geral GNU, versão 3 ou posterior.",
                             "Made by the Qor team. Free software under the GNU General Public "
                             "License, version 3 or later."),
                        this);
    LMaker->setObjectName(QStringLiteral("LMaker"));
    layout->addWidget(LMaker);

    auto* buttons = new QHBoxLayout;
    BHelp = new QPushButton(Pick(l, "&Ajuda", "&Help"), this);
    BHelp->setObjectName(QStringLiteral("BHelp"));
    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    // Ok is the default button, so Enter closes the box through accept.
    BOk->setDefault(true);
    buttons->addWidget(BHelp);
    buttons->addStretch(1);
    buttons->addWidget(BOk);
    layout->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BHelp, &QPushButton::clicked, this,
            [this] { TFHelp::showTopic(QString::fromLatin1(HelpTopic::Index), m_language, this); });
    resize(360, 260);
}

void TFSobre::showAbout(Language language, QWidget* parent) {
    // The box is a local object, so it is destroyed when exec returns, whatever the result.
    TFSobre box(language, parent);
    CurrentPrompter().exec(box);
}
