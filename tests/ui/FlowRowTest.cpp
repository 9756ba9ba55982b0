// The row that wraps: where its items go at each width.
#include "ui/FlowRow.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace oskavel {
namespace {

// A widget of one fixed size.
QWidget* block(QWidget* parent, int width, int height) {
  auto* widget = new QWidget(parent);
  widget->setFixedSize(width, height);
  return widget;
}

TEST(FlowRowTest, TrailingItemsKeepToTheEdgeUntilTheyWrapToTheStartOfALine) {
  QWidget row;
  auto* layout = new FlowRow(10, 6);
  row.setLayout(layout);
  QWidget* title = block(&row, 100, 20);
  QWidget* choices = block(&row, 150, 30);
  layout->addWidget(title);
  layout->addTrailing(choices);

  const struct {
    int width;
    QPoint title, choices;
    int height;
  } cases[] = {
      {400, {0, 5}, {250, 0}, 30},  // one line: the choices at its end, the title centred
      {260, {0, 5}, {110, 0}, 30},  // just room for both
      {259, {0, 0}, {0, 26}, 56},   // the choices below, at the start
      {120, {0, 0}, {0, 26}, 56},   // narrower than the choices: they still show whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(layout->heightForWidth(c.width), c.height);
    layout->setGeometry(QRect(0, 0, c.width, c.height));
    EXPECT_EQ(title->pos(), c.title);
    EXPECT_EQ(choices->pos(), c.choices);
  }
  EXPECT_EQ(layout->minimumSize().width(), 150) << "the widest item";
  EXPECT_EQ(layout->sizeHint(), QSize(260, 30)) << "all on one line";

  choices->hide();
  EXPECT_EQ(layout->heightForWidth(120), 20) << "a hidden item takes no room";
}

TEST(FlowRowTest, LeadingItemsWrapOneByOne) {
  QWidget row;
  auto* layout = new FlowRow(10);
  row.setLayout(layout);
  QWidget* items[] = {block(&row, 80, 20), block(&row, 80, 20), block(&row, 80, 20)};
  for (QWidget* item : items) {
    layout->addWidget(item);
  }
  layout->setGeometry(QRect(0, 0, 200, layout->heightForWidth(200)));
  EXPECT_EQ(items[0]->pos(), QPoint(0, 0));
  EXPECT_EQ(items[1]->pos(), QPoint(90, 0));
  EXPECT_EQ(items[2]->pos(), QPoint(0, 30));
  EXPECT_EQ(layout->heightForWidth(200), 50);
}

}  // namespace
}  // namespace oskavel
