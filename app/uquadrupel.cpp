// The search window: its controls, their events, and the form the search runs in.
#include "app/uquadrupel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <limits>

#include "app/stepped_spin_box.h"

namespace {

// All controls sit at absolute pixel positions, so the window's fixed size has to match them: the
// memo spans 24 + 1017 = 1041 across and 96 + 433 = 529 down, which leaves margins of 21 and 18
// pixels.
constexpr int CLIENT_WIDTH = 1062;
constexpr int CLIENT_HEIGHT = 547;
// Ties counter_frequency() to the unit of counter(); a tenth of a second is thus 100,000,000
// ticks.
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;

// Labels size themselves to their text, keeping their designed top left corner.
void set_caption(QLabel* label, const QString& caption) {
  label->setText(caption);
  // Without this a label keeps its designed width, just 5 pixels for Label3 and Label4, and longer
  // text is cut off.
  label->adjustSize();
}

QLabel* make_label(QWidget* parent, const char* name, const QRect& geometry,
                   const QString& caption = {}) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  if (!caption.isEmpty()) set_caption(label, caption);
  return label;
}

QLineEdit* make_edit(QWidget* parent, const char* name, const QRect& geometry,
                     const QString& text) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  edit->setText(text);
  return edit;
}

// QString converts to and from std::string as UTF-8, the encoding SearchForm prescribes.
std::string to_std(const QString& text) { return text.toStdString(); }

QString from_std(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// CustomizeWindowHint switches off the default decorations, so just the listed ones appear; there
// is no maximise button, in keeping with the fixed size.
Tfquadrupel::Tfquadrupel(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("fquadrupel"));
  setWindowTitle(QStringLiteral("Suche nach fastprimen Quadrupeln"));
  setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);

  QFont font(QStringLiteral("Verdana"));
  font.setStyleHint(QFont::SansSerif);  // the nearest face where Verdana is missing
  font.setPixelSize(13);
  // Set before the controls exist: adjustSize() measures captions with the inherited font, and
  // SpeedButton1 derives its bold font from this one.
  setFont(font);

  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  create_controls();
  set_tab_order();
  // Started once and not restarted per run, so a counter value has meaning only as a difference
  // from an earlier one.
  clock_.start();
}

// The controls in their order of creation, which is also their stacking order:
// Edit2 covers the blanks inside Label2's caption.
void Tfquadrupel::create_controls() {
  Label1 = make_label(this, "Label1", QRect(640, 64, 5, 16));
  Label2 = make_label(this, "Label2", QRect(24, 64, 285, 16),
                      QStringLiteral("kleiner Teiler maximal                    minimal"));
  Label4 = make_label(this, "Label4", QRect(1016, 28, 5, 16));

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(936, 62, 23, 22);
  SpeedButton1->setText(QStringLiteral("X"));
  SpeedButton1->setAutoRaise(true);
  // Clearing the memo leaves the keyboard focus where it was.
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setAutoFillBackground(true);
  QFont bold = font();
  bold.setBold(true);
  SpeedButton1->setFont(bold);
  QPalette red = SpeedButton1->palette();
  red.setColor(QPalette::ButtonText, Qt::red);
  SpeedButton1->setPalette(red);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tfquadrupel::SpeedButton1Click);

  Label3 = make_label(this, "Label3", QRect(752, 64, 5, 16));

  Edit1 = make_edit(this, "Edit1", QRect(24, 24, 977, 24),
                    QString(99, QLatin1Char('1')) + QLatin1Char('0'));
  // Start numbers of any length: lift the line edit's default limit of 32767.
  Edit1->setMaxLength(std::numeric_limits<int>::max());
  // Connected after make_edit has set the text, so the initial 100 characters raise no signal;
  // FormShow fills Label4 instead.
  connect(Edit1, &QLineEdit::textChanged, this, &Tfquadrupel::Edit1Change);

  Button1 = new QPushButton(QStringLiteral("Suche"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(964, 60, 77, 25);
  connect(Button1, &QPushButton::clicked, this, &Tfquadrupel::Button1Click);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(24, 96, 1017, 433);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to SpinEdit1 instead of inserting a tab character into the memo.
  Memo1->setTabChangesFocus(true);

  SpinEdit1 = new SteppedSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setGeometry(880, 60, 49, 26);
  SpinEdit1->setRange(1, 100);
  SpinEdit1->setValue(1);

  Edit2 = make_edit(this, "Edit2", QRect(176, 60, 72, 24), QStringLiteral("10000"));
  Edit3 = make_edit(this, "Edit3", QRect(320, 60, 72, 24), QStringLiteral("3"));
}

// Each call places its second widget directly after its first, so the pairs must be chained in
// this order.
void Tfquadrupel::set_tab_order() {
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, SpinEdit1);
  setTabOrder(SpinEdit1, Edit2);
  setTabOrder(Edit2, Edit3);
}

void Tfquadrupel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Restoring a minimised window is a spontaneous show; only a show by the
  // program puts the search into its idle state.
  if (event->spontaneous()) return;
  // With an available area of 1920 x 1080 at the origin, the centres are (959, 539) and (530,
  // 273), so the window moves to (429, 266).
  if (const QScreen* current = screen()) {
    move(current->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void Tfquadrupel::closeEvent(QCloseEvent* event) {
  if (search_.running()) {
    // The run is a call further down this thread's stack: abort it and close
    // once it has returned (see Button1Click).
    close_requested_ = true;
    // This is only a request: the run ends later, after control has returned from process_events()
    // to it.
    search_.stop();
    event->ignore();
    return;
  }
  event->accept();
}

void Tfquadrupel::FormShow() {
  search_.stop();
  Edit1Change();
}

void Tfquadrupel::Edit1Change() {
  // Counts code points, not digits: blanks and signs count too, and a surrogate pair counts as
  // one.
  set_caption(Label4, QString::number(Edit1->text().toUcs4().size()));
}

void Tfquadrupel::SpeedButton1Click() { Memo1->clear(); }

void Tfquadrupel::Button1Click() {
  search_.Button1Click();
  // A press during a run enters here a second time, from the event pump; that inner call still
  // sees the search running and leaves closing to the outer one. close() then passes through
  // closeEvent again, which now accepts.
  if (close_requested_ && !search_.running()) close();
}

std::string Tfquadrupel::start_text() const { return to_std(Edit1->text()); }

// Changing the text emits textChanged, so the length in Label4 follows a replaced start number as
// well.
void Tfquadrupel::set_start_text(const std::string& text) { Edit1->setText(from_std(text)); }

std::string Tfquadrupel::max_divisor_text() const { return to_std(Edit2->text()); }

std::string Tfquadrupel::min_divisor_text() const { return to_std(Edit3->text()); }

int32_t Tfquadrupel::wanted_count() const { return SpinEdit1->value(); }

void Tfquadrupel::set_button_caption(const std::string& caption) {
  Button1->setText(from_std(caption));
}

// The run reads this back when it ends, so the memo's time line repeats exactly what the label
// shows.
std::string Tfquadrupel::time_caption() const { return to_std(Label3->text()); }

void Tfquadrupel::set_time_caption(const std::string& caption) {
  set_caption(Label3, from_std(caption));
}

void Tfquadrupel::append_line(const std::string& text) {
  // A CR LF inside the text starts a new line of the memo.
  Memo1->appendPlainText(from_std(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// User input is not excluded, so Button1Click and closeEvent can run inside this call while a
// search is active; anything they touch must tolerate that.
void Tfquadrupel::process_events() { QCoreApplication::processEvents(); }

void Tfquadrupel::show_error(const std::string& message) {
  // Plain text: the message may quote whatever the user typed.
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), from_std(message),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  // Blocks in a nested event loop until the box is dismissed; WindowSearch resets the button
  // caption beforehand, so it doesn't read "Abbruch" meanwhile.
  box.exec();
}

int64_t Tfquadrupel::counter_frequency() const { return NANOSECONDS_PER_SECOND; }

int64_t Tfquadrupel::counter() const { return clock_.nsecsElapsed(); }

std::string Tfquadrupel::decimal_separator() const {
  // Taken from the default locale at each call, for example a comma under a German one.
  return to_std(QLocale().decimalPoint());
}
