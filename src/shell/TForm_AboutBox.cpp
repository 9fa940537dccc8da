/*
 * Builds a fixed-size about dialog. An emblem sits on the left, with the heading, the version line
 * and the rights notice stacked beside it. A single default button below closes the dialog.
 */
#include "TForm_AboutBox.h"

#include "widgets/ButtonRow.h"
#include "ShellPictures.h"
#include "VersionResource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_AboutBox::TForm_AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm_AboutBox"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setFixedSize(474, 199);

    auto *picture = new QLabel(this);
    picture->setPixmap(ShellPictures::emblem(96));
    picture->setFixedSize(96, 96);

    auto *heading = new QLabel(QStringLiteral("QELT ENTERPRISE STUDIO"), this);
    QFont headingFont(QStringLiteral("Tahoma"));
    headingFont.setPixelSize(21);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: maroon;"));

    ProgramLabel = new QLabel(this);
    ProgramLabel->setObjectName(QStringLiteral("ProgramLabel"));
    QFont programFont(QStringLiteral("Tahoma"));
    programFont.setPixelSize(16);
    programFont.setBold(true);
    ProgramLabel->setFont(programFont);
    ProgramLabel->setStyleSheet(QStringLiteral("color: navy;"));
    // The version comes from the FileVersion resource string; if that read gives 2.0.1, the label
    // reads v2.0.1.
    ProgramLabel->setText(QStringLiteral("v") + ReadVersionString(QStringLiteral("FileVersion")));

    auto *notice = new QLabel(QStringLiteral("Tüm hakları saklıdır. Qelt Bilişim"), this);
    notice->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("Tamam"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button it answers Enter, so the box can be dismissed from the keyboard.
    ok->setDefault(true);
    // The main window shows this box modeless with WA_DeleteOnClose, so closing it also deletes
    // it.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto *texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(ProgramLabel);
    texts->addWidget(notice);
    // The stretch keeps the three texts together at the top when the fixed height leaves room
    // below them.
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    // A stretch factor of 1 gives the text column all the width the 96-pixel picture does not use.
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(rightAlignedButtons({ok}));
}
