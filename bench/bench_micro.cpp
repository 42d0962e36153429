// Micro-benchmarks of the launcher window on a suite folder: a full repaint,
// one hover with every paint it causes, the line breaking of the
// descriptions and the loading of the product information.
// Usage: bench-micro --suite <folder> [Google Benchmark options]

#include "DescriptionLines.h"
#include "ImageFile.h"
#include "Log.h"
#include "MainWindow.h"
#include "strconv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Times the launcher's own MainWindow rather than a copy of its code. main takes the suite folder
// off the command line, makes and shows one window, waits for its first paint and then runs the
// registered benchmarks against it. They share the globals here, which main sets before any
// benchmark runs: the folder, the window and the paint counter. The benchmarks that paint empty
// the counter first and report an error instead of a time if it stays at zero, so a window that
// draws nothing cannot pass for a fast one.
std::string g_suite;
MainWindow *g_window = nullptr;

// Counts the paint events of the window and of every widget in it.
class PaintCounter : public QObject
{
public:
    // Finds the child widgets at every depth, but once only, so the window must have its widgets
    // before the counter is made. A widget added later would go uncounted.
    explicit PaintCounter(QWidget *pWindow)
    {
        pWindow->installEventFilter(this);
        for (QWidget *pChild : pWindow->findChildren<QWidget *>())
            pChild->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        // False lets the event go on to its widget; the counter only watches.
        return false;
    }
    // Returns the paints since the last call and starts again from zero. Calling it and dropping
    // the result therefore discards the paints of a preparation step.
    long take()
    {
        const long n = m_nPaints;
        m_nPaints = 0;
        return n;
    }

private:
    long m_nPaints = 0;
};

PaintCounter *g_paints = nullptr;

// A description as initializeInfo reads it, before line breaking.
QString configValue(const wchar_t *pKey)
{
    wchar_t szPath[strconv::kBufferSize] = {0};
    wchar_t szValue[strconv::kBufferSize] = {0};
    strconv::utf8ToWide(g_suite.c_str(), szPath, strconv::kBufferSize);
    strconv::appendWide(szPath, strconv::kBufferSize, L"/ProductConfig.xml");
    void *configure = ConfigFileInit(szPath);
    // The value is copied out before the configuration is destroyed, so the returned string does
    // not depend on it. It is limited to what szValue holds.
    strconv::copyWide(szValue, strconv::kBufferSize, ConfigGetStrPtr(configure, pKey));
    ConfigFileDestroy(configure);
    return strconv::toQString(szValue);
}

// Runs the events already waiting, then those that handling them has raised, so that leftover
// repaints do not fall into a timed part.
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

void BM_FullRepaint(benchmark::State &state)
{
    settle();
    g_paints->take();
    long nPaints = 0;
    for (auto _ : state) {
        // repaint() paints before it returns, where update() would only schedule it, so the whole
        // cost falls inside the iteration without running the event loop.
        g_window->repaint();
        nPaints += g_paints->take();
    }
    if (nPaints == 0)
        state.SkipWithError("the window was not painted");
    // kAvgIterations divides the total by the iterations: 600 paints in 200 iterations are
    // reported as 3.
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(nPaints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_RenderToImage(benchmark::State &state)
{
    QImage image(g_window->size(), QImage::Format_ARGB32_Premultiplied);
    g_paints->take();
    long nPaints = 0;
    for (auto _ : state) {
        // Draws the window and its children into memory, which leaves out the cost of bringing the
        // picture to the screen. The image is reused, so its allocation is not timed.
        g_window->render(&image);
        nPaints += g_paints->take();
    }
    if (nPaints == 0)
        state.SkipWithError("nothing was rendered");
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(nPaints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderToImage)->Unit(benchmark::kMicrosecond);

// The mouse moves from the DVD button onto the Video button: the button
// repaints in its hover state and the labels show the Video product's texts.
void BM_HoverVideo(benchmark::State &state)
{
    QWidget *pVideo = g_window->pbtnVideo;
    QWidget *pDvd = g_window->pbtnDVD;
    long nPaints = 0;
    long nLate = 0;
    QString strVideoTitle;
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed return to the starting state: Video loses its hover picture, and entering DVD
        // puts that product's texts in the labels. Without this, every hover after the first would
        // find the Video texts already there.
        QEvent leaveVideo(QEvent::Leave);
        QApplication::sendEvent(pVideo, &leaveVideo);
        QEnterEvent enterDvd(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(pDvd, &enterDvd);
        QEvent leaveDvd(QEvent::Leave);
        QApplication::sendEvent(pDvd, &leaveDvd);
        settle();
        g_paints->take();
        state.ResumeTiming();

        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(pVideo, &enter);
        // Entering the button sets the texts and calls update(), which only schedules paints; they
        // happen here, still on the clock.
        QApplication::processEvents();

        state.PauseTiming();
        nPaints += g_paints->take();
        settle();
        // Paints that arrive only now were missed by the timer, so even one makes the run an error
        // below.
        nLate += g_paints->take();
        state.ResumeTiming();
    }
    strVideoTitle = g_window->label_title->text();
    if (nPaints == 0)
        state.SkipWithError("the hover painted nothing");
    else if (nLate != 0)
        state.SkipWithError("some paints of the hover came after the measured part");
    else if (strVideoTitle != configValue(L"VideoFeatureName"))
        state.SkipWithError("the title label does not show the Video product's title");
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(nPaints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HoverVideo)->Unit(benchmark::kMicrosecond);

// A hover that shows a long description in another script: the labels take
// the product's texts, broken for the description label beforehand as the
// window breaks them at start, and every paint that follows.
void hoverTextsOn(benchmark::State &state, const QString &title, const QString &description)
{
    QString broken = description;
    // Broken once before the loop, so the timing covers showing the text and not breaking it.
    breakDescriptionLines(broken, g_window->label_des->font(), g_window->label_des->width());
    const QString oldTitle = g_window->label_title->text();
    const QString oldDescription = g_window->label_des->text();
    long nPaints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_window->label_title->setText(oldTitle);
        g_window->label_des->setText(oldDescription);
        settle();
        g_paints->take();
        state.ResumeTiming();

        g_window->label_title->setText(title);
        g_window->label_des->setText(broken);
        QApplication::processEvents();

        state.PauseTiming();
        nPaints += g_paints->take();
        settle();
        nPaints += g_paints->take();
        state.ResumeTiming();
    }
    // The labels get their former texts back, so the next benchmark finds the window as this one
    // did.
    g_window->label_title->setText(oldTitle);
    g_window->label_des->setText(oldDescription);
    settle();
    if (nPaints == 0)
        state.SkipWithError("the hover painted nothing");
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(nPaints), benchmark::Counter::kAvgIterations);
}

void BM_HoverJapanese(benchmark::State &state)
{
    hoverTextsOn(state, QString::fromUtf8("あらゆる機器向けに動画を変換"),
                 QString::fromUtf8(
                     "1. MP4、MKV、AVI、MOV、WebMを数回のクリックで変換します。"
                     "2. スマートフォン、タブレット、テレビ向けのプロファイルを用意しています。"
                     "3. 変換の前にクリップをトリミング、切り抜き、結合できます。"
                     "4. 字幕と音声トラックもそのまま引き継がれます。"));
}
BENCHMARK(BM_HoverJapanese)->Unit(benchmark::kMicrosecond);

void BM_HoverArabic(benchmark::State &state)
{
    hoverTextsOn(
        state, QString::fromUtf8("حول الفيديو لأي جهاز"),
        QString::fromUtf8("1. حول بين MP4 وMKV وAVI وMOV وWebM بنقرات قليلة. 2. إعدادات جاهزة "
                          "للهواتف والأجهزة اللوحية والتلفزيونات. 3. قص المقاطع واقتطعها وادمجها "
                          "أولا. 4. تبقى الترجمات ومسارات الصوت كما هي."));
}
BENCHMARK(BM_HoverArabic)->Unit(benchmark::kMicrosecond);

void insertNLineOn(benchmark::State &state, const wchar_t *pKey)
{
    const QString strRaw = configValue(pKey);
    const QFont font = g_window->label_des->font();
    const int w = g_window->label_des->width();
    int nLength = 0;
    for (auto _ : state) {
        // Breaking changes the string in place, so each iteration needs a fresh copy of the raw
        // text; otherwise later ones would work on text already broken.
        QString str = strRaw;
        breakDescriptionLines(str, font, w);
        nLength = int(str.size());
        benchmark::DoNotOptimize(nLength);
    }
    state.counters["chars"] = nLength;
}

void BM_InsertNLine_DVD(benchmark::State &state)
{
    insertNLineOn(state, L"DVDDescription");
}
BENCHMARK(BM_InsertNLine_DVD)->Unit(benchmark::kMicrosecond);

void BM_InsertNLine_Video(benchmark::State &state)
{
    insertNLineOn(state, L"VideoDescription");
}
BENCHMARK(BM_InsertNLine_Video)->Unit(benchmark::kMicrosecond);

void BM_InitializeInfo(benchmark::State &state)
{
    for (auto _ : state) {
        g_window->reloadInfo();
        state.PauseTiming();
        // The repaints that a reload schedules are handled off the clock, so they neither count as
        // loading nor pile up for the next iteration.
        settle();
        state.ResumeTiming();
    }
    if (g_window->label_title->text() != configValue(L"DVDFeatureName"))
        state.SkipWithError("the title label does not show the DVD product's title");
}
BENCHMARK(BM_InitializeInfo)->Unit(benchmark::kMicrosecond);

// For scale: reading and decoding the background picture, as the window's
// first paint does (a new ImageFile has decoded nothing yet).
void BM_DecodeBackground(benchmark::State &state)
{
    const QString path = QString::fromStdString(g_suite) + QStringLiteral("/images/background.png");
    int nWidth = 0;
    for (auto _ : state) {
        ImageFile file;
        const QImage image = file.load(path);
        nWidth = image.width();
        benchmark::DoNotOptimize(nWidth);
    }
    if (nWidth == 0)
        state.SkipWithError("the background cannot be read");
}
BENCHMARK(BM_DecodeBackground)->Unit(benchmark::kMicrosecond);

bool takeSuiteArgument(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--suite") == 0 && i + 1 < argc) {
            g_suite = argv[i + 1];
            // Moves the later arguments down two places, including the null pointer that ends
            // argv. With "bench-micro --suite dir --x", argc is 4: argv[1] becomes "--x", argv[2]
            // the null, and argc 2.
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the arguments reach Google Benchmark, which would report --suite as
    // unrecognised and end the program.
    if (!takeSuiteArgument(argc, argv)) {
        std::fprintf(stderr, "usage: bench-micro --suite <folder> [benchmark options]\n");
        return 2;
    }
    wchar_t szAppPath[strconv::kBufferSize] = {0};
    strconv::utf8ToWide(g_suite.c_str(), szAppPath, strconv::kBufferSize);
    // Set before the window is made, because its constructor already loads ProductConfig.xml and
    // the button pictures.
    SetAppPath(szAppPath);

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    // Without a language list the window uses ProductConfig.xml as written, the same file
    // configValue reads, so the title checks compare like with like.
    MainWindow window(nullptr);
    g_window = &window;
    // Declared after the window, so it is destroyed first, while the widgets it watches still
    // exist.
    PaintCounter paints(&window);
    g_paints = &paints;
    window.show();
    // Measure a window that is on screen and has been painted once.
    QElapsedTimer waited;
    waited.start();
    long nFirstPaints = 0;
    while (nFirstPaints == 0 && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        // Taking the count also clears it, so the first paints are not charged to a benchmark.
        nFirstPaints = paints.take();
    }
    if (nFirstPaints == 0) {
        std::fprintf(stderr, "bench-micro: the window was not painted within 10 s\n");
        return 1;
    }
    settle();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
