// The search window driven offscreen: its start state, the digit count of the start
// number, the spin edit, the clear button, whole runs, the abort and the close that
// arrive through the run's event pump, and the error box.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/uquadrupel.h"

namespace {

const QString DEFAULT_START = QString(99, QLatin1Char('1')) + QLatin1Char('0');

// The time line with the German decimal separator, then the separator line.
void verify_end_lines(const QStringList& lines) {
  QVERIFY(lines.size() >= 2);
  static const QRegularExpression time_line(QStringLiteral("^Zeit: \\d+(,\\d+)?(E-?\\d+)? s $"));
  QVERIFY2(time_line.match(lines[lines.size() - 2]).hasMatch(),
           qPrintable(lines[lines.size() - 2]));
  QCOMPARE(lines.last(), QStringLiteral("----------"));
}

// One quadruplet as eight memo lines: each member n, n+2, n+6, n+8 in decimal, then
// "  = f · q" with f · q equal to the member.
void verify_quadruplet(const QStringList& lines, qulonglong least_n) {
  QCOMPARE(lines.size(), 8);
  static const QRegularExpression factors(QStringLiteral("^  = (\\d+) \u00b7 (\\d+)$"));
  const qulonglong n = lines[0].toULongLong();
  QVERIFY(n >= least_n);
  QCOMPARE(n % 10, 1ULL);
  const qulonglong steps[] = {0, 2, 6, 8};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(lines[2 * i].toULongLong(), n + steps[i]);
    const QRegularExpressionMatch match = factors.match(lines[2 * i + 1]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[2 * i + 1]));
    const qulonglong f = match.captured(1).toULongLong();
    QVERIFY(f >= 3 && f <= 10000);
    QCOMPARE(f * match.captured(2).toULongLong(), n + steps[i]);
  }
}

// Clicks OK in every error box that opens while it lives, remembering the last one.
class ErrorBoxCatcher {
 public:
  ErrorBoxCatcher() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      ++count;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    poll_.start(0);
  }

  int count = 0;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;

 private:
  QTimer poll_;
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void startState();
  void digitCountFollowsEveryChange();
  void spinEditOnlySteps();
  void shortStartIsReplacedAndRunFindsQuadruplet();
  void clickFromPumpAbortsRun_data();
  void clickFromPumpAbortsRun();
  void clearButtonWorksDuringRun();
  void errorLeavesWindowIdle_data();
  void errorLeavesWindowIdle();
  void closeDuringRunEndsRunThenCloses_data();
  void closeDuringRunEndsRunThenCloses();

 private:
  template <class Control>
  Control* control(const char* name) const {
    auto* found = window_->findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }
  QPushButton* button() const { return control<QPushButton>("Button1"); }
  QPlainTextEdit* memo() const { return control<QPlainTextEdit>("Memo1"); }
  QStringList memo_lines() const { return memo()->toPlainText().split(QLatin1Char('\n')); }
  // Queues an action for the first event pump of the next run and records the
  // caption of Button1 at that moment.
  void at_first_pump(std::function<void()> action);

  std::unique_ptr<Tfquadrupel> window_;
  QString caption_at_pump_;
};

void WindowTest::initTestCase() {
  QCoreApplication::setApplicationName(QStringLiteral("Norvane"));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void WindowTest::init() {
  window_ = std::make_unique<Tfquadrupel>();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  caption_at_pump_.clear();
}

void WindowTest::cleanup() { window_.reset(); }

void WindowTest::at_first_pump(std::function<void()> action) {
  QTimer::singleShot(0, window_.get(), [this, action] {
    caption_at_pump_ = button()->text();
    action();
  });
}

void WindowTest::startState() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Suche nach fastprimen Quadrupeln"));
  QCOMPARE(window_->size(), QSize(1062, 547));
  QCOMPARE(window_->minimumSize(), window_->maximumSize());
  QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);

  QCOMPARE(control<QLabel>("Label4")->text(), QStringLiteral("100"));
  QCOMPARE(control<QLabel>("Label3")->text(), QString());
  QCOMPARE(memo()->toPlainText(), QString());
  QCOMPARE(button()->text(), QStringLiteral("Suche"));
  QCOMPARE(control<QLineEdit>("Edit1")->text(), DEFAULT_START);
  QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("10000"));
  QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("3"));
  QCOMPARE(control<QSpinBox>("SpinEdit1")->value(), 1);
  QCOMPARE(control<QLabel>("Label2")->text(),
           QStringLiteral("kleiner Teiler maximal                    minimal"));
  auto* clear = control<QToolButton>("SpeedButton1");
  QCOMPARE(clear->text(), QStringLiteral("X"));
  QCOMPARE(clear->focusPolicy(), Qt::NoFocus);
}

void WindowTest::digitCountFollowsEveryChange() {
  auto* edit = control<QLineEdit>("Edit1");
  auto* count = control<QLabel>("Label4");
  edit->clear();
  QCOMPARE(count->text(), QStringLiteral("0"));

  const QString typed = QStringLiteral(" -1 2+x");
  for (int i = 0; i < typed.size(); ++i) {
    QTest::keyClick(edit, typed[i].toLatin1());
    QCOMPARE(count->text(), QString::number(i + 1));
  }
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(count->text(), QString::number(typed.size() - 1));

  edit->setText(QStringLiteral("\u00e4\u00f6\u00fc"));
  QCOMPARE(count->text(), QStringLiteral("3"));

  // Longer than a line edit takes by default.
  edit->setText(QString(40000, QLatin1Char('7')));
  QCOMPARE(count->text(), QStringLiteral("40000"));
}

void WindowTest::spinEditOnlySteps() {
  auto* spin = control<QSpinBox>("SpinEdit1");
  spin->setValue(0);
  QCOMPARE(spin->value(), 1);
  spin->setValue(101);
  QCOMPARE(spin->value(), 100);
  QTest::keyClick(spin, Qt::Key_Up);
  QCOMPARE(spin->value(), 100);

  spin->setValue(1);
  QTest::keyClicks(spin, QStringLiteral("7"));
  QTest::keyClick(spin, Qt::Key_Backspace);
  QTest::keyClick(spin, Qt::Key_Delete);
  QCOMPARE(spin->value(), 1);
  QCOMPARE(spin->text(), QStringLiteral("1"));

  QTest::keyClick(spin, Qt::Key_Up);
  QCOMPARE(spin->value(), 2);
  QTest::keyClick(spin, Qt::Key_Down);
  QTest::keyClick(spin, Qt::Key_Down);
  QCOMPARE(spin->value(), 1);
}

void WindowTest::shortStartIsReplacedAndRunFindsQuadruplet() {
  control<QLineEdit>("Edit1")->setText(QStringLiteral("12345"));
  QCOMPARE(control<QLabel>("Label4")->text(), QStringLiteral("5"));

  button()->click();  // the whole run

  QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("100000000"));
  QCOMPARE(control<QLabel>("Label4")->text(), QStringLiteral("9"));
  QCOMPARE(button()->text(), QStringLiteral("Suche"));
  const QStringList lines = memo_lines();
  QCOMPARE(lines.size(), 10);
  verify_quadruplet(lines.mid(0, 8), 100000001);
  verify_end_lines(lines);
  QCOMPARE(lines[8], QStringLiteral("Zeit: ") + control<QLabel>("Label3")->text());
}

// The default start, and a 3000-digit start whose table alone takes a while to
// build: the run pumps events from the start, so the press is seen at once.
void WindowTest::clickFromPumpAbortsRun_data() {
  QTest::addColumn<QString>("start");
  QTest::newRow("default start") << DEFAULT_START;
  QTest::newRow("3000 digits") << QString(3000, QLatin1Char('7')) + QLatin1Char('0');
}

void WindowTest::clickFromPumpAbortsRun() {
  QFETCH(QString, start);
  control<QLineEdit>("Edit1")->setText(start);
  at_first_pump([this] { button()->click(); });

  button()->click();

  QCOMPARE(caption_at_pump_, QStringLiteral("Abbruch"));
  QCOMPARE(button()->text(), QStringLiteral("Suche"));
  // Neither search finds anything in its first window: only the end lines.
  const QStringList lines = memo_lines();
  QCOMPARE(lines.size(), 2);
  verify_end_lines(lines);
}

void WindowTest::clearButtonWorksDuringRun() {
  memo()->setPlainText(QStringLiteral("alte Zeile\nnoch eine"));
  bool cleared_at_pump = false;
  at_first_pump([&] {
    control<QToolButton>("SpeedButton1")->click();
    cleared_at_pump = memo()->toPlainText().isEmpty();
    button()->click();
  });

  button()->click();

  QCOMPARE(caption_at_pump_, QStringLiteral("Abbruch"));
  QVERIFY(cleared_at_pump);
  const QStringList lines = memo_lines();
  QCOMPARE(lines.size(), 2);  // the run went on writing into the cleared memo
  verify_end_lines(lines);
}

void WindowTest::errorLeavesWindowIdle_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("bad_text");
  QTest::addColumn<QString>("good_text");
  QTest::addColumn<QString>("message");
  QTest::newRow("largest divisor") << "Edit2" << "abc" << "10000"
                                   << "'abc' is not a valid integer value";
  QTest::newRow("start number") << "Edit1" << "12345678901x" << DEFAULT_START
                                << "s_mp_read_radix: invalid char in str";
}

void WindowTest::errorLeavesWindowIdle() {
  QFETCH(QString, field);
  QFETCH(QString, bad_text);
  QFETCH(QString, good_text);
  QFETCH(QString, message);
  auto* edit = control<QLineEdit>(qPrintable(field));
  edit->setText(bad_text);
  {
    ErrorBoxCatcher catcher;
    button()->click();
    QCOMPARE(catcher.count, 1);
    QCOMPARE(catcher.title, QStringLiteral("Norvane"));
    QCOMPARE(catcher.text, message);
    QCOMPARE(catcher.icon, QMessageBox::Critical);
  }
  QCOMPARE(button()->text(), QStringLiteral("Suche"));
  QCOMPARE(memo()->toPlainText(), QString());

  // Idle again: the next press starts a new run.
  edit->setText(good_text);
  at_first_pump([this] { button()->click(); });
  button()->click();
  QCOMPARE(caption_at_pump_, QStringLiteral("Abbruch"));
  verify_end_lines(memo_lines());
}

void WindowTest::closeDuringRunEndsRunThenCloses_data() { clickFromPumpAbortsRun_data(); }

void WindowTest::closeDuringRunEndsRunThenCloses() {
  QFETCH(QString, start);
  control<QLineEdit>("Edit1")->setText(start);
  QSignalSpy last_window_closed(qApp, &QGuiApplication::lastWindowClosed);
  bool visible_after_close = false;
  // As in the program: the run starts inside the event loop, which ends when the
  // window closes.
  QTimer::singleShot(0, window_.get(), [&] {
    at_first_pump([&] {
      window_->close();
      visible_after_close = window_->isVisible();
    });
    button()->click();
  });

  QApplication::exec();

  QCOMPARE(caption_at_pump_, QStringLiteral("Abbruch"));
  QVERIFY(visible_after_close);  // the close waited for the run
  verify_end_lines(memo_lines());
  QVERIFY(!window_->isVisible());
  QCOMPARE(last_window_closed.count(), 1);
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"
