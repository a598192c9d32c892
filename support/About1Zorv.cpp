#include "About1Zorv.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cxxabi.h>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "AboutDialogs.h"
#include "FileVersions.h"
#include "OsInfos.h"
#include "SystemFigures.h"
#include "osUtils.h"

namespace kvistra {

namespace {

// "64-bit" for this build.
const QString kBitness = QStringLiteral("%1-bit").arg(sizeof(void*) * 8);

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QLabel* Label(QWidget* parent, const char* name, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// An edit without border in the panel's colour: it reads like a label, but
// its text can be selected and copied.
QLineEdit* LabelLikeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFrame(false);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

QPushButton* BoldButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// The program's picture: a forked twig with two leaves.
QPixmap TwigPicture() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6B, 0x4A, 0x2B), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 29), QPointF(16, 16));
    p.drawLine(QPointF(16, 16), QPointF(24, 5));
    p.drawLine(QPointF(16, 16), QPointF(9, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x8D, 0x2F));
    p.drawEllipse(QPointF(26, 12), 4, 2.5);
    p.drawEllipse(QPointF(7, 13), 4, 2.5);
    return picture;
}

// The short date and the long time of the user's locale (without the time
// zone that Qt's long format adds).
QString LocalDateTime(const QDateTime& when) {
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

std::string ClassName(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}

}  // namespace

TAboutBoxZorv::TAboutBoxZorv(QWidget* parent, const QString& programFile)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FProgramFile(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile) {
    setObjectName(QStringLiteral("AboutBoxZorv"));
    setWindowTitle(QStringLiteral("About"));
    setSizeGripEnabled(true);
    BuildForm();
    resize(904, 585);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TAboutBoxZorv::Timer1Timer);
    Timer1->start();

    FormCreate();
}

void TAboutBoxZorv::BuildForm() {
    auto* main = new QVBoxLayout(this);
    auto* panels = new QHBoxLayout;
    panels->addWidget(BuildLeftPanel());
    panels->addWidget(BuildRightPanel(), 1);
    main->addLayout(panels, 1);
    InternVersion = Label(this, "InternVersion", QStringLiteral("Intern Version"));
    InternVersion->setWordWrap(true);
    LblPrgId = Label(this, "LblPrgId", QStringLiteral("PRG Id:"));
    main->addWidget(InternVersion);
    main->addWidget(LblPrgId);
}

QWidget* TAboutBoxZorv::BuildLeftPanel() {
    auto* panel3 = new QFrame(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedWidth(361);
    auto* column = new QVBoxLayout(panel3);
    column->setContentsMargins(0, 0, 0, 0);

    auto* panel1 = new QFrame(panel3);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* head = new QVBoxLayout(panel1);
    ProgramIcon = Label(panel1, "ProgramIcon", {});
    ProgramIcon->setFixedSize(32, 32);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(TwigPicture());
    ProductName = Label(panel1, "ProductName", QStringLiteral("Product Name"), true);
    laVersion = Label(panel1, "laVersion", QStringLiteral("Version"));
    Copyright = Label(panel1, "Copyright", QStringLiteral("Copyright"));
    laAuthor = Label(panel1, "laAuthor", QStringLiteral("Author"));
    Comments = Label(panel1, "Comments", QStringLiteral("Comments"));
    for (QLabel* l : {ProductName, laVersion, Copyright, laAuthor, Comments}) l->setWordWrap(true);
    for (QWidget* w :
         {static_cast<QWidget*>(ProgramIcon), static_cast<QWidget*>(ProductName), static_cast<QWidget*>(laVersion),
          static_cast<QWidget*>(Copyright), static_cast<QWidget*>(laAuthor), static_cast<QWidget*>(Comments)})
        head->addWidget(w);
    column->addWidget(panel1);

    auto* pairs = new QGridLayout;
    int row = 0;
    auto pair = [&](const char* captionName, const QString& caption, QWidget* value, bool shown) {
        QLabel* label = Label(panel3, captionName, caption, true);
        pairs->addWidget(label, row, 0, Qt::AlignTop);
        pairs->addWidget(value, row, 1);
        label->setVisible(shown);
        value->setVisible(shown);
        ++row;
    };
    UserName = Label(panel3, "UserName", {});
    laCompanyName = Label(panel3, "laCompanyName", {});
    DosVersion = Label(panel3, "DosVersion", {});
    DosVersion->setWordWrap(true);
    edComputerName = LabelLikeEdit(panel3, "edComputerName");
    CPU = Label(panel3, "CPU", {});
    edIP = LabelLikeEdit(panel3, "edIP");
    TotMemory = Label(panel3, "TotMemory", {});
    FreeMemory = Label(panel3, "FreeMemory", {});
    pair("Label8", QStringLiteral("User:"), UserName, true);
    pair("Label10", QStringLiteral("Company:"), laCompanyName, false);
    pair("Label1", QStringLiteral("Windows Version:"), DosVersion, true);
    pair("Label3", QStringLiteral("Computername:"), edComputerName, true);
    pair("Label4", QStringLiteral("Preogramtyp"), CPU, false);
    pair("Label11", QStringLiteral("IP"), edIP, true);
    pair("Label5", QStringLiteral("Tot Memory:"), TotMemory, true);
    pair("Label12", QStringLiteral("Free Memory:"), FreeMemory, true);
    ProgressBar1 = new QProgressBar(panel3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    pairs->addWidget(ProgressBar1, row++, 0, 1, 2);
    FreeDisk = Label(panel3, "FreeDisk", {});
    FreeDisk->setMinimumSize(238, 67);
    FreeDisk->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long texts wrap inside the panel instead of running out of it.
    for (QLabel* l : {UserName, TotMemory, FreeMemory, FreeDisk}) l->setWordWrap(true);
    pair("Label9", QStringLiteral("Free Disk Space:"), FreeDisk, true);
    column->addLayout(pairs);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    Button1 = BoldButton(panel3, "Button1", QStringLiteral("OK"));
    Button1->setDefault(true);
    Button2 = BoldButton(panel3, "Button2", QStringLiteral("Send"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    QLabel* sendLabel = Label(panel3, "Label7", QStringLiteral("Send logfile to Tornvik."), true);
    sendLabel->setWordWrap(true);
    buttons->addWidget(sendLabel, 1);
    column->addLayout(buttons);
    edSMTP = new QLineEdit(panel3);
    edSMTP->setObjectName(QStringLiteral("edSMTP"));
    edSMTP->setVisible(false);
    column->addWidget(edSMTP);

    connect(Button1, &QPushButton::clicked, this, &TAboutBoxZorv::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAboutBoxZorv::Button2Click);
    connect(edSMTP, &QLineEdit::textChanged, this, &TAboutBoxZorv::edSMTPChange);
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);
    return panel3;
}

QWidget* TAboutBoxZorv::BuildRightPanel() {
    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* column = new QVBoxLayout(panel2);
    column->setContentsMargins(0, 0, 0, 0);
    auto* groupBox1 = new QFrame(panel2);
    groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    groupBox1->setFixedHeight(41);
    auto* strip = new QHBoxLayout(groupBox1);
    Button4 = new QPushButton(QStringLiteral("Fil info"), groupBox1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("Driver info"), groupBox1);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button3 = new QPushButton(QStringLiteral("Minnestest"), groupBox1);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button4, Button5, Button3}) {
        b->setAutoDefault(false);
        strip->addWidget(b);
    }
    strip->addStretch(1);
    column->addWidget(groupBox1);
    Memo2 = new QPlainTextEdit(QStringLiteral("Memo2"), panel2);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(Memo2, 1);

    connect(Button3, &QPushButton::clicked, this, &TAboutBoxZorv::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TAboutBoxZorv::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TAboutBoxZorv::Button5Click);
    return panel2;
}

void TAboutBoxZorv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FCentred) return;
    FCentred = true;
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TAboutBoxZorv::FormCreate() {
    setWindowTitle(windowTitle() + QStringLiteral(" [%1]").arg(kBitness));
    try {
        FillFromProgramFile();
    } catch (const std::exception& e) {
        // The remaining steps are skipped; their controls keep their design captions.
        AboutDialogs().ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TAboutBoxZorv::FillFromProgramFile() {
    const std::string program = LocalPath(FProgramFile);
    laCompanyName->setText(FromUtf8(TFileVersion::GetFileInformation(program, TInfo::tiCompanyNm)));
    Copyright->setText(FromUtf8(TFileVersion::GetFileInformationWithCaption(program, TInfo::tiCopyright)));
    Comments->setText(FromUtf8(TFileVersion::GetFileInformationWithCaption(program, TInfo::tiComments)));
    laAuthor->setText(FromUtf8(TFileVersion::GetFileInformationWithCaption(program, TInfo::tiAuthor)));

    const QFileInfo info(FProgramFile);  // follows a link
    if (const QDateTime modified = info.lastModified(); modified.isValid())
        InternVersion->setText(FProgramFile + QStringLiteral("  Filedate ") + LocalDateTime(modified));

    UserName->setText(FromUtf8(GetCurrentUserName()));
    edIP->setText(FromUtf8(GetLocalIPAddress()));
    edComputerName->setText(FromUtf8(GetLocalComputerName()));
    DosVersion->setText(FromUtf8(GetWindowsVersionText()));
    ProductName->setText(QStringLiteral("Produkt namn\n") + info.fileName() + QStringLiteral(" (%1)").arg(kBitness));
    CPU->setText(IsRunningUnderWow64() ? QStringLiteral("32-bit") : QStringLiteral("64-bit"));
    laVersion->setText(FromUtf8(TFileVersion::GetFileVersion(program)));
    FreeDisk->setText(FromUtf8(GetDiskSpaceText(program, QLocale().decimalPoint().toStdString())));
}

void TAboutBoxZorv::Timer1Timer() {
    double total = 0, available = 0;
    try {
        GetPhysicalMemoryMB(total, available);
    } catch (const std::exception& e) {
        // The next tick tries again; no new box while this one is open.
        Timer1->stop();
        AboutDialogs().ShowError(this, QString::fromUtf8(e.what()));
        Timer1->start();
        return;
    }
    const std::string separator = QLocale().groupSeparator().toStdString();
    TotMemory->setText(FromUtf8(MemoryMBText(total, separator)));
    FreeMemory->setText(FromUtf8(MemoryMBText(available, separator)));
    ProgressBar1->setMaximum(static_cast<int>(std::lround(total)));
    ProgressBar1->setValue(static_cast<int>(std::lround(available)));
}

void TAboutBoxZorv::SetSMTP(const QString& value) {
    F_SMTP = value;
    if (!value.isEmpty()) edSMTP->setText(value);
}

void TAboutBoxZorv::SetPrgId(const QString& value) { LblPrgId->setText(value); }

bool TAboutBoxZorv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Button1 || watched == Button2) {
        const auto* key = dynamic_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key ? key->modifiers() & ~Qt::KeypadModifier : Qt::NoModifier;
        if (event->type() == QEvent::KeyPress && Button1KeyDown(key->key(), modifiers)) return true;
        if (event->type() == QEvent::KeyRelease && watched == Button2 && !key->isAutoRepeat())
            Button2KeyUp(key->key(), modifiers);
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBoxZorv::Button1Click() { close(); }

bool TAboutBoxZorv::Button1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_I || modifiers != Qt::AltModifier) return false;
    InternVersion->setVisible(true);
    edSMTP->setVisible(true);
    return true;
}

void TAboutBoxZorv::Button2Click() { SendFile(QString()); }

void TAboutBoxZorv::Button2KeyUp(int, Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::ControlModifier) return;
    const std::optional<QStringList> chosen = AboutDialogs().ChooseFiles(this);
    if (!chosen) return;
    if (chosen->isEmpty()) {
        SendFile(QString());
        return;
    }
    for (const QString& file : *chosen) SendFile(file);
}

void TAboutBoxZorv::SendFile(const QString&) {
    // Nothing is composed, written or sent, and no setting is read.
}

void TAboutBoxZorv::edSMTPChange(const QString& text) { F_SMTP = text; }

void TAboutBoxZorv::ShowLines(const QStringList& lines) { Memo2->setPlainText(lines.join(QLatin1Char('\n'))); }

void TAboutBoxZorv::Button4Click() {
    QStringList lines = {QStringLiteral("Filinfo")};
    try {
        TStringList items;
        const auto errorBox = [this](const std::string& text, const std::string& title) {
            AboutDialogs().AskOkCancel(this, FromUtf8(title), FromUtf8(text));
        };
        TFileVersion::GetVersionInformation(LocalPath(FProgramFile), items, errorBox);
        if (items.empty()) lines << QStringLiteral("Versionsdata saknas  ");
        for (const auto& item : items) lines << FromUtf8(item);
    } catch (const std::exception&) {
        lines = {QStringLiteral("Filinfo"), QStringLiteral("Versionsdata saknas  ")};
    }
    ShowLines(lines);
}

void TAboutBoxZorv::Button5Click() {
    ShowLines({QStringLiteral("Databas anslutning"),
               F_DBConnection.isEmpty() ? QStringLiteral("Anslutnigen inte initierad") : F_DBConnection});
}

void TAboutBoxZorv::Button3Click() {
    QStringList lines = {QStringLiteral("Mem usage:")};
    try {
        std::vector<std::string> report;
        GetProcessMemoryReport(static_cast<std::uint32_t>(QCoreApplication::applicationPid()), report);
        for (const auto& line : report) lines << FromUtf8(line);
    } catch (const std::exception& e) {
        std::cout << ClassName(e) << ": " << e.what() << std::endl;
    }
    ShowLines(lines);
}

}  // namespace kvistra
