#pragma once
// The jog dial on screen: drawn from its model, mouse and keys forwarded to it. The widget keeps
// no rule of its own.

#include <QWidget>

namespace tavro {

class CMyProjectDlg;

class JogDialWidget final : public QWidget {
  Q_OBJECT

 public:
  // `panel` owns the dial model and must outlive the widget.
  explicit JogDialWidget(CMyProjectDlg& panel, QWidget* parent = nullptr);

  CMyProjectDlg& Panel() const { return m_panel; }
  // Tells screen readers that the frequency, the dial's value, has changed.
  void AnnounceFrequency();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool InsideMainWindow(const QPointF& local) const;
  void SyncGeometry();

  CMyProjectDlg& m_panel;
};

}  // namespace tavro
