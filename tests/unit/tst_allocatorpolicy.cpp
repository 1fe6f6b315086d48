#include "app/allocatorpolicy.h"

#include <QTest>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace quillmere;

class TestAllocatorPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replySizedBuffersStayOutOfTheHeap() {
#if !defined(__GLIBC__)
        QSKIP("glibc's allocator only");
#else
        AllocatorPolicy::applyAtStart();
        // glibc's own threshold rises to the size of a mapped block once it is freed, after which
        // a 200 KB reply buffer would be carved from the heap and leave a hole there.
        void *large = std::malloc(4 * 1024 * 1024);
        QVERIFY(large);
        std::free(large);
        const auto mappedBefore = mallinfo2().hblks;
        void *reply = std::malloc(200 * 1024);
        QVERIFY(reply);
        const auto mappedWith = mallinfo2().hblks;
        std::free(reply);
        QCOMPARE(mappedWith, mappedBefore + 1);
#endif
    }
};

QTEST_GUILESS_MAIN(TestAllocatorPolicy)
#include "tst_allocatorpolicy.moc"
