// TCGauge drawing and figures.
#include "app/cgauge.h"

#include <QPainter>

#include <algorithm>

TCGauge::TCGauge(QWidget* parent) : QWidget(parent) {}

void TCGauge::SetMaxValue(std::int64_t value) {
  FMaxValue = std::max<std::int64_t>(value, 0);
  FProgress = std::min(FProgress, FMaxValue);
  update();
}

void TCGauge::SetProgress(std::int64_t value) {
  FProgress = std::clamp<std::int64_t>(value, 0, FMaxValue);
  update();
}

void TCGauge::SetForeColor(const QColor& color) {
  FForeColor = color;
  update();
}

void TCGauge::SetBackColor(const QColor& color) {
  FBackColor = color;
  update();
}

int TCGauge::PercentDone() const {
  if (FMaxValue <= 0) return 0;
  // 100 x a byte count can exceed 64 bits only past 92 PB; fine for any drive.
  return static_cast<int>(FProgress * 100 / FMaxValue);
}

QString TCGauge::Text() const {
  if (!FCaption.isEmpty()) return FCaption;
  return QString::number(PercentDone()) + QLatin1Char('%');
}

void TCGauge::SetCaption(const QString& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  update();
}

QColor TCGauge::Shown(const QColor& color) const {
  // White and black are the window's plain colours: drawn as the palette's, they
  // stay readable under a dark style. Red, the warning, is drawn as it is.
  if (color == QColor(Qt::white)) return palette().color(QPalette::Base);
  if (color == QColor(Qt::black)) return palette().color(QPalette::Text);
  return color;
}

void TCGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  p.fillRect(inner, Shown(FBackColor));
  if (FMaxValue > 0) {
    const double fraction = static_cast<double>(FProgress) / static_cast<double>(FMaxValue);
    QRect bar = inner;
    bar.setWidth(static_cast<int>(inner.width() * fraction));
    p.fillRect(bar, Shown(FForeColor));
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawRect(frame);
  // The text is drawn in a colour that contrasts with what is under it.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(Qt::white);
  p.drawText(inner, Qt::AlignCenter, Text());
}
