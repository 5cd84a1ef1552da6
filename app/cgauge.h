// TCGauge: a horizontal bar with a border that fills Progress / MaxValue and prints "NN%".
#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

class TCGauge : public QWidget {
  Q_OBJECT

 public:
  explicit TCGauge(QWidget* parent = nullptr);

  // 64-bit: a drive's byte counts go in unscaled.
  [[nodiscard]] std::int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int64_t value);
  [[nodiscard]] std::int64_t Progress() const { return FProgress; }
  // Kept between 0 and MaxValue.
  void SetProgress(std::int64_t value);
  [[nodiscard]] QColor ForeColor() const { return FForeColor; }
  void SetForeColor(const QColor& color);
  [[nodiscard]] QColor BackColor() const { return FBackColor; }
  void SetBackColor(const QColor& color);

  // 100 x Progress / MaxValue, rounded down.
  [[nodiscard]] int PercentDone() const;
  // "NN%", or the caption when one is set (a size nobody knows has no percent).
  [[nodiscard]] QString Text() const;
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The colour as painted: the plain ones follow the palette.
  [[nodiscard]] QColor Shown(const QColor& color) const;

  std::int64_t FMaxValue = 100;
  std::int64_t FProgress = 100;
  QColor FForeColor = Qt::black;
  QColor FBackColor = Qt::white;
  QString FCaption;
};
