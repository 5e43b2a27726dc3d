/*
 * Tests the easing curves, the functions that map an animation value to a child's look, and the
 * animated widgets that play them: switching boxes, the cross slide, the expand icon, the
 * long-press detector and the loading star. Pure functions are checked at fixed inputs. Widget
 * tests shorten or stretch animation time with test::ScopedTimeScale, then poll with QTRY macros
 * until an animation has ended. The render test builds one component per row under that row's
 * theme and sets the light theme back afterwards.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <QTest>

#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/widgets/animated_cross_slide.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

class TestEffect : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from the light theme, and renders() returns to it at its end.
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    // Each row gives the two control points (x1, y1) and (x2, y2) of a cubic curve, an input t and
    // the expected output; curves() accepts results within 1e-3.
    void curves_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        // Symmetric curves pass through the middle; ends are fixed.
        QTest::newRow("ease-in-out middle") << 0.42 << 0.0 << 0.58 << 1.0 << 0.5 << 0.5;
        QTest::newRow("ease-out early") << 0.0 << 0.0 << 0.58 << 1.0 << 0.25 << 0.3781;
        // These rows use control points with y outside 0..1, yet the ends must still map 0 to 0
        // and 1 to 1.
        QTest::newRow("start") << 0.6 << -0.28 << 0.735 << 0.045 << 0.0 << 0.0;
        QTest::newRow("end") << 0.175 << 0.885 << 0.32 << 1.275 << 1.0 << 1.0;
    }

    void curves()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(double, t);
        QFETCH(double, expected);
        QVERIFY(qAbs(CubicCurve{x1, y1, x2, y2}.transform(t) - expected) < 1e-3);
    }

    // Samples t from 0.01 to 0.99 and skips the ends. An ease-in-back curve must dip below 0
    // somewhere, and an ease-out-back curve must rise above 1.
    void backCurvesOvershoot()
    {
        double low = 1, high = 0;
        for (int i = 1; i < 100; ++i) {
            low = std::min(low, easing::easeInBack.transform(i / 100.0));
            high = std::max(high, easing::easeOutBack.transform(i / 100.0));
        }
        QVERIFY(low < 0);
        QVERIFY(high > 1);
    }

    void fadeScaleEntranceDipsBelowItsStart()
    {
        // Early in an ease-in-back entrance the value is negative: scale under 0.4, opacity 0.
        bool dipped = false;
        // Only the first 39 hundredths of the entrance are sampled, which is where the dip
        // happens. At least one sample must fall below scale 0.4, or dipped stays false.
        for (int i = 1; i < 40; ++i) {
            const ChildLook look = FadeScaleBox::enterLook(i / 100.0);
            QVERIFY(look.opacity >= 0.0 && look.opacity <= 1.0);
            if (look.scale < 0.4) {
                dipped = true;
                QCOMPARE(look.opacity, 0.0);
            }
        }
        QVERIFY(dipped);
        // Whole ChildLook values are compared at the ends, so every field must match, not only
        // opacity and scale.
        QCOMPARE(FadeScaleBox::enterLook(1.0), (ChildLook{1.0, 1.0, 0.0}));
        QCOMPARE(FadeScaleBox::leaveLook(1.0), (ChildLook{0.0, 0.4, 0.0}));
    }

    // Only the two ends are pinned; the values in between are not checked here.
    void fadeRotationScaleSpinsTheLastFifth()
    {
        QCOMPARE(FadeRotationScaleBox::lookFor(0.0), (ChildLook{0.6, 0.0, 0.8}));
        QCOMPARE(FadeRotationScaleBox::lookFor(1.0), (ChildLook{1.0, 1.0, 1.0}));
    }

    void enterBoxFadesInTheFirstThirtyPercent()
    {
        // The child starts invisible at scale 0.7, and opacity has already reached 1 by half way.
        const ChildLook start = FadeScaleEnterBox::lookAt(0.0);
        QCOMPARE(start.opacity, 0.0);
        QCOMPARE(start.scale, 0.7);
        QCOMPARE(FadeScaleEnterBox::lookAt(0.5).opacity, 1.0);
        QCOMPARE(FadeScaleEnterBox::lookAt(1.0), (ChildLook{1.0, 1.0, 0.0}));
    }

    void enterBoxPlaysOnceAndShowsTheChild()
    {
        // Animations run at a twentieth of their duration, so the QTRY waits below end quickly.
        test::ScopedTimeScale fast(0.05);
        auto *label = new QLabel(QStringLiteral("card"));
        FadeScaleEnterBox box(label);
        box.resize(100, 40);
        box.show();
        // The entrance starts on show and keeps the child hidden until it ends; afterwards the
        // label fills the box's whole rect.
        QVERIFY(box.isAnimating());
        QVERIFY(!label->isVisible());
        QTRY_VERIFY(!box.isAnimating());
        QVERIFY(label->isVisible());
        QCOMPARE(label->geometry(), box.rect());
    }

    void switcherAnimatesOnlyForANewChild()
    {
        test::ScopedTimeScale fast(0.05);
        auto *first = new QLabel(QStringLiteral("one"));
        FadeScaleBox box(first);
        box.resize(100, 40);
        box.show();
        QVERIFY(!box.isAnimating());
        // Setting the child that is already shown must not start a switch.
        box.setChild(first);
        QVERIFY(!box.isAnimating());
        // A QPointer nulls itself when its label is deleted, which lets the test wait until the
        // box has disposed of the old child.
        QPointer<QLabel> old = first;
        auto *second = new QLabel(QStringLiteral("two"));
        box.setChild(second);
        QVERIFY(box.isAnimating());
        QTRY_VERIFY(!box.isAnimating());
        QVERIFY(second->isVisible());
        QTRY_VERIFY(!old);
    }

    void crossSlideCreatedOnTheSecondChildStartsAtTheEnd()
    {
        // Built directly in the showSecond state, the slide must sit at value 1 with no animation
        // and with the second child on top.
        AnimatedCrossSlide slide(new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")),
                                 CrossSlideState::showSecond);
        QVERIFY(!slide.isAnimating());
        QCOMPARE(slide.value(), 1.0);
        QCOMPARE(slide.topChild(), slide.secondChild());
    }

    void crossSlideReversesFromWhereItIs()
    {
        // Slowed down, so the reversal surely happens part way on a busy machine.
        test::ScopedTimeScale slow(8.0);
        // At eight times the normal duration, 200 ms is only part of the way, so the value must
        // lie strictly between 0 and 1.
        AnimatedCrossSlide slide(new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")),
                                 CrossSlideState::showFirst);
        slide.resize(200, 40);
        slide.show();
        slide.setCrossSlideState(CrossSlideState::showSecond);
        QTest::qWait(200);
        const double reached = slide.value();
        QVERIFY(reached > 0.0 && reached < 1.0);
        // Reversing must continue from the reached value, within 0.05, rather than jump. It must
        // also bring the first child to the top at once.
        slide.setCrossSlideState(CrossSlideState::showFirst);
        QVERIFY(qAbs(slide.value() - reached) < 0.05);
        QCOMPARE(slide.topChild(), slide.firstChild());
        QTRY_COMPARE(slide.value(), 0.0);
        // The second child leaves the view once the slide is done.
        QVERIFY(!slide.secondChild()->isVisible());
    }

    // As the value goes from 0 to 1, the first child's offset runs from 0 to -1 and the second's
    // from 1 to 0. At each end exactly one of them sits at 0.
    void crossSlideTweens()
    {
        QCOMPARE(AnimatedCrossSlide::firstOffset(0.0), 0.0);
        QCOMPARE(AnimatedCrossSlide::firstOffset(1.0), -1.0);
        QCOMPARE(AnimatedCrossSlide::secondOffset(0.0), 1.0);
        QCOMPARE(AnimatedCrossSlide::secondOffset(1.0), 0.0);
    }

    void expandIconCreatedExpandedIsTurnedFromTheStart()
    {
        // A turn of 0.5 is the expanded pose. Constructing with true must start there with no
        // animation, while setExpanded on a collapsed icon animates to it.
        CommonExpandIcon expanded(true);
        QCOMPARE(expanded.turns(), 0.5);
        CommonExpandIcon collapsed(false);
        QCOMPARE(collapsed.turns(), 0.0);
        test::ScopedTimeScale fast(0.05);
        collapsed.setExpanded(true);
        QTRY_COMPARE(collapsed.turns(), 0.5);
    }

    void longPressShrinksAndReleaseRestores()
    {
        test::ScopedTimeScale fast(0.05);
        int longPresses = 0;
        auto *child = new QLabel(QStringLiteral("hold"));
        // The callback counts long presses. The press below is held with no release until the
        // detector fires.
        EffectGestureDetector detector(child, [&] { ++longPresses; });
        detector.resize(200, 100);
        detector.show();
        QTest::mousePress(child, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(longPresses, 1);
        // While the press is held, the target scale is 0.95, and the child's width drops under the
        // detector's 200 as the scale animates.
        QCOMPARE(detector.targetScale(), 0.95);
        QTRY_VERIFY(child->width() < 200);
        QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(10, 10));
        // Release sets the target back to 1 at once. The geometry returns to the full rect only
        // after the animation, hence the QTRY.
        QCOMPARE(detector.targetScale(), 1.0);
        QTRY_COMPARE(child->geometry(), detector.rect());
    }

    void longPressDoesNotAlsoClickTheChild()
    {
        test::ScopedTimeScale fast(0.05);
        int longPresses = 0, clicks = 0;
        auto *button = new QPushButton(QStringLiteral("card"));
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        // A QPushButton shows whether a long press also reaches the child as a click.
        EffectGestureDetector detector(button, [&] { ++longPresses; });
        detector.resize(200, 100);
        detector.show();
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(longPresses, 1);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
        // After a long press, the release must neither emit clicked nor leave the button pressed
        // down.
        QCOMPARE(clicks, 0);
        QVERIFY(!button->isDown());
        QCOMPARE(detector.targetScale(), 1.0);
        // A short tap still reaches the child.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 1);
        QCOMPARE(longPresses, 1);
    }

    void switchMidWayKeepsTheEarlierLeavingChild()
    {
        // Slowed down: the test moves the switch by hand.
        test::ScopedTimeScale slow(8.0);
        FadeScaleBox box(new QLabel(QStringLiteral("one")));
        box.resize(100, 40);
        box.show();
        box.setChild(new QLabel(QStringLiteral("two")));
        // The switch animation is found as a child object and driven with setCurrentTime. The test
        // relies on the same object staying in use for the third child.
        auto *animation = box.findChild<QVariantAnimation *>();
        QVERIFY(animation);
        // Half way through the first switch, exactly one child is leaving.
        animation->setCurrentTime(animation->duration() / 2);
        QCOMPARE(box.leavingLooks().size(), 1);
        const ChildLook firstHalfWay = box.leavingLooks()[0];
        // A third child while "one" is half gone and "two" half in: both leave, each from
        // where it is, "one" first in the stack.
        box.setChild(new QLabel(QStringLiteral("three")));
        QList<ChildLook> looks = box.leavingLooks();
        QCOMPARE(looks.size(), 2);
        QCOMPARE(looks[0], firstHalfWay);
        // The second entry is "two" turned round from half way in, so it equals leaveLook at 0.5.
        QCOMPARE(looks[1], FadeScaleBox::leaveLook(0.5));
        // "one" goes once its own remaining half has run; "two" with it, as it was as far in.
        animation->setCurrentTime(animation->duration() / 4);
        QCOMPARE(box.leavingLooks().size(), 2);
        animation->setCurrentTime(animation->duration() * 3 / 4);
        QCOMPARE(box.leavingLooks().size(), 0);
    }

    void loadingStarVariesItsPoints()
    {
        test::ScopedTimeScale fast(0.05);
        CommonCircleLoading loading;
        loading.resize(32, 32);
        loading.show();
        QVERIFY(loading.isRunning());
        double low = 10, high = 0;
        // Samples points() every 5 ms for about 200 ms. The value must stay within 3..9 and cover
        // a range wider than 1, so the star visibly changes shape.
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(5);
            low = std::min(low, loading.points());
            high = std::max(high, loading.points());
        }
        QVERIFY(low >= 3.0 && high <= 9.0);
        QVERIFY(high - low > 1.0);
    }

    void starPathChangesContinuouslyWithItsPoints()
    {
        // Rounding settings stay fixed so that only points differs between the two paths. A step
        // of 0.01 in points may change the width by less than 2 pixels.
        StarShape shape;
        shape.innerRadiusRatio = 0.8;
        shape.pointRounding = 0.5;
        shape.valleyRounding = 0.1;
        const QRectF box(0, 0, 100, 100);
        shape.points = 5.0;
        const double a = starPath(box, shape).boundingRect().width();
        shape.points = 5.01;
        const double b = starPath(box, shape).boundingRect().width();
        QVERIFY(qAbs(a - b) < 2.0);
        // The path for 5.01 points must still fit the 100-pixel box, with 0.01 slack for rounding.
        QVERIFY(starPath(box, shape).boundingRect().width() <= 100.01);
    }

    void proxyDecoratorGrowsTwoPercent()
    {
        // The scale grows from 1 at value 0 to 1.02 at value 1.
        QCOMPARE(commonProxyDecoratorScale(0.0), 1.0);
        QCOMPARE(commonProxyDecoratorScale(1.0), 1.02);
    }

    void renders_data()
    {
        // Rows pair themes with the listed components. renders() fetches the theme and the
        // component's index, and its switch uses the index to pick the widget.
        test::addThemeComponentRows({"loading", "expand icon", "fade through", "fade scale",
                                     "fade rotation scale", "cross slide"});
    }

    void renders()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        // A row may use a theme other than light, so light is applied again at the end for the
        // tests that follow.
        test::applyUiTheme(test::UiTheme(theme));
        std::unique_ptr<QWidget> w;
        const auto label = [] { return new QLabel(QStringLiteral("Label")); };
        switch (component) {
        case 0:
            w.reset(new CommonCircleLoading);
            break;
        case 1:
            w.reset(new CommonExpandIcon(true));
            break;
        case 2:
            w.reset(new FadeThroughBox(label()));
            break;
        case 3:
            w.reset(new FadeScaleBox(label()));
            break;
        case 4:
            w.reset(new FadeRotationScaleBox(label()));
            break;
        case 5:
            w.reset(new AnimatedCrossSlide(label(), label(), CrossSlideState::showFirst));
            break;
        case 6:
            w.reset(new FadeScaleEnterBox(label()));
            break;
        default:
            w.reset(new EffectGestureDetector(label()));
        }
        // Takes the size hint but at least 32x24, so a component with a small or empty hint still
        // has an area to draw.
        w->resize(w->sizeHint().expandedTo(QSize(32, 24)));
        OVRA_VERIFY_RENDERS(w.get());
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestEffect)
#include "tst_effect.moc"
