#include "platform/instance_segment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("ztv-segment-test-%1").arg(::getpid());

int attachments(int id)
{
    shmid_ds status{};
    return ::shmctl(id, IPC_STAT, &status) == 0 ? static_cast<int>(status.shm_nattch) : -1;
}

TEST(InstanceSegment, ALeftoverUnderTheSameKeyIsReplacedSoTheNextStartFindsTheRunningOne)
{
    // What a killed instance leaves: the key file, and an unattached segment under the key it gives.
    // The key comes from the file's inode, so a segment that another program left may hold it already.
    // Such a name is passed over for the next one; its file stays until a free key is found, or the
    // next file would get the same inode back.
    QString name;
    int leftover = -1;
    QStringList passedOver;
    for (int attempt = 0; attempt < 64 && leftover < 0; ++attempt) {
        name = kKey + QStringLiteral("-%1").arg(attempt);
        const QString keyFile = QSharedMemory(name).nativeKey();
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const key_t key = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
        leftover = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
        if (leftover < 0) {
            ASSERT_EQ(errno, EEXIST) << std::strerror(errno);
            passedOver << keyFile;
        }
    }
    for (const QString& keyFile : passedOver)
        QFile::remove(keyFile);
    ASSERT_GE(leftover, 0);
    ASSERT_EQ(attachments(leftover), 0);

    QSharedMemory running(name);
    ASSERT_TRUE(Platform::createInstanceSegment(running, 1)) << running.errorString().toStdString();
    EXPECT_EQ(attachments(leftover), -1); // removed

    // The next start sees the running instance: its segment stays after a detach, which is what tells it apart.
    QSharedMemory next(name);
    ASSERT_TRUE(next.attach(QSharedMemory::ReadWrite));
    ASSERT_TRUE(next.detach());
    EXPECT_TRUE(next.attach(QSharedMemory::ReadWrite));
}

TEST(InstanceSegment, CreatesWhereNothingIsLeft)
{
    QSharedMemory memory(kKey + QStringLiteral("-fresh"));
    ASSERT_TRUE(Platform::createInstanceSegment(memory, 1));
    EXPECT_EQ(memory.size(), 1);
    QSharedMemory second(kKey + QStringLiteral("-fresh"));
    EXPECT_FALSE(Platform::createInstanceSegment(second, 1));
    EXPECT_EQ(second.error(), QSharedMemory::AlreadyExists);
}

} // namespace
