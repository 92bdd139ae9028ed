// The search window: the inputs of a quadruplet search, the "Suche"/"Abbruch" button,
// the output memo and the elapsed time. Its search button (WindowSearch) runs the
// search on this window's thread and pumps the window's events while it works.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "app/search_form.h"
#include "app/window_search.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class Tfquadrupel : public QWidget, public SearchForm {
  Q_OBJECT

 public:
  explicit Tfquadrupel(QWidget* parent = nullptr);

  // SearchForm
  std::string start_text() const override;
  void set_start_text(const std::string& text) override;
  std::string max_divisor_text() const override;
  std::string min_divisor_text() const override;
  int32_t wanted_count() const override;
  void set_button_caption(const std::string& caption) override;
  std::string time_caption() const override;
  void set_time_caption(const std::string& caption) override;
  void append_line(const std::string& text) override;
  void process_events() override;
  void show_error(const std::string& message) override;
  int64_t counter_frequency() const override;
  int64_t counter() const override;
  std::string decimal_separator() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void Edit1Change();
  void SpeedButton1Click();
  void Button1Click();

 private:
  void FormShow();
  void create_controls();
  void set_tab_order();

  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label4 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;

  WindowSearch search_{*this};
  QElapsedTimer clock_;
  // A close that arrived during a run: the run is aborted and the window closes
  // once the run has ended.
  bool close_requested_ = false;
};
