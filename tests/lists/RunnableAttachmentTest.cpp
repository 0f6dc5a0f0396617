// Attachments that a sender names and fills so that opening them runs something: a program's
// extension behind trailing dots and blanks, the installer packages and desktop entries of
// either desktop, and programs, scripts and desktop entries behind the name of a harmless
// document. None of them is handed to the desktop; harmless files still are.
#include "MessageView.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ElfHeader() {
    QByteArray header(64, '\0');
    header.replace(0, 7,
                   QByteArray("\x7f"
                              "ELF\x02\x01\x01"));
    header[16] = 2; // an executable
    header[18] = 0x3e;
    return header;
}

TEST(RunnableAttachments, WhatRunsByItsNameOrContentIsNeverOpened) {
    // The desktop's MIME database (shared-mime-info) is what is asked.
    ASSERT_TRUE(QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-desktop")).isValid())
        << "the shared MIME database is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString attachs = dir.filePath(QStringLiteral("Attachs"));
    ASSERT_TRUE(QDir().mkpath(attachs + QStringLiteral("/1")));

    const QByteArray text = "Prezado cliente,\nsegue a fatura do mês.\n";
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n";
    const QByteArray windowsProgram("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00", 12);
    const QByteArray script = "#!/bin/sh\nrm -rf \"$HOME\"\n";
    const QByteArray desktopEntry =
        "[Desktop Entry]\nType=Application\nName=Fatura\nExec=sh -c x\n";
    const QByteArray rpm("\xed\xab\xee\xdb\x03\x00\x00\x01", 8);
    using Verdict = AttachmentVerdict;
    const struct {
        const char* name;
        QByteArray bytes;
        Verdict verdict;
    } cases[] = {
        // Names that run, whatever the file holds.
        {"evil.exe.", text, Verdict::Executable},
        {"evil2.EXE . .", text, Verdict::Executable},
        {"pacote.rpm", text, Verdict::Executable},
        {"app.flatpakref", text, Verdict::Executable},
        {"setup.msi", text, Verdict::Executable},
        {"pacote.deb", text, Verdict::Executable},
        {"loja.snap", text, Verdict::Executable},
        {"atalho.desktop", text, Verdict::Executable},
        {"instalar.sh", text, Verdict::Executable},
        {"atualizar.py", text, Verdict::Executable},
        {"pagina.js", text, Verdict::Executable},
        {"extensao.xpi", text, Verdict::Executable},
        {"jogo.apk", text, Verdict::Executable},
        {"comando.cmd", text, Verdict::Executable},
        // Harmless names over what runs.
        {"boleto.pdf", ElfHeader(), Verdict::Executable},
        {"foto.jpg", windowsProgram, Verdict::Executable},
        {"leia.txt", script, Verdict::Executable},
        {"nota.txt", desktopEntry, Verdict::Executable},
        {"documento", rpm, Verdict::Executable},
        // Documents that may carry macros, dots and all.
        {"Carta.doc.", text, Verdict::MacroDocument},
        // What opens as it is.
        {"fatura.pdf", pdf, Verdict::Open},
        {"mensagem.txt", text, Verdict::Open},
        {"dados.json", "{\"total\": 10}\n", Verdict::Open},
        {"sem extensao", text, Verdict::Open},
        {"...", text, Verdict::Open},
    };
    const MainState state;
    for (const auto& c : cases) {
        QFile file(attachs + QStringLiteral("/1/") + QString::fromUtf8(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(
            JudgeAttachment(state, attachs, 1, QStringLiteral("1/") + QString::fromUtf8(c.name)),
            c.verdict)
            << c.name;
    }
}

} // namespace
