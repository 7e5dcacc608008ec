/*
 * Reads a whole user file into memory under a size cap, and takes stamps of file metadata that can
 * be compared to notice a change. On Linux, macOS and BSD the read checks the path, opens it,
 * checks the open descriptor again and then reads to the end; elsewhere JUCE's file classes do the
 * work. The outcome travels in the status, which SettingsStore uses to tell an absent file from
 * one it must move aside before writing.
 */
#include "editor/UserFileReader.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace wendle::files
{
    juce::String ReadResult::asText() const
    {
        // The size is cast to int, so the cap given to readRegularFile has to stay within the int
        // range.
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    namespace
    {
        ReadStatus statusOf (const struct stat& info, juce::int64 maxBytes)
        {
            // A folder counts as no file at all, so loadSettings gives an empty object and
            // saveSetting does not move the folder aside.
            if (S_ISDIR (info.st_mode))
                return ReadStatus::missing;

            if (! S_ISREG (info.st_mode))
                return ReadStatus::notRegular;

            // A file of exactly maxBytes is still accepted.
            return (juce::int64) info.st_size > maxBytes ? ReadStatus::tooLarge : ReadStatus::ok;
        }

        ReadStatus statusOfError (int error)
        {
            // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
            // either. Other errors, such as denied access, leave open that something is there.
            return (error == ENOENT || error == ENOTDIR) ? ReadStatus::missing : ReadStatus::unreadable;
        }

        // Closes the descriptor on every way out of the read. It must not be copied, as each copy
        // would close the same descriptor.
        struct ScopedDescriptor
        {
            explicit ScopedDescriptor (int d) : fd (d) {}
            ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
            const int fd;
        };
    }

    ReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes)
    {
        ReadResult result;
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return result;

        // The type first, without opening: opening a FIFO waits for a writer, and opening a
        // device can have effects of its own.
        struct stat info {};
        if (::stat (path.toRawUTF8(), &info) != 0)
        {
            // errno is read straight after the failed call, before another call can change it.
            result.status = statusOfError (errno);
            return result;
        }

        if ((result.status = statusOf (info, maxBytes)) != ReadStatus::ok)
            return result;

        // Something else may have been put there since: O_NONBLOCK keeps the open from waiting
        // on a FIFO, and what was opened is checked again.
        const ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (descriptor.fd < 0)
        {
            result.status = statusOfError (errno);
            return result;
        }

        if (::fstat (descriptor.fd, &info) != 0)
        {
            result.status = ReadStatus::unreadable;
            return result;
        }

        if ((result.status = statusOf (info, maxBytes)) != ReadStatus::ok)
            return result;

        // One byte more than the cap tells a file that grew past it since its size was taken.
        const auto capacity = (size_t) juce::jmin ((juce::int64) info.st_size, maxBytes) + 1;
        // For a file of 100 bytes this is 101: the first read can take all 100, and the next still
        // has room for one byte, so it can report the end without the buffer growing.
        result.bytes.setSize (capacity);
        size_t total = 0;

        for (;;)
        {
            // A full buffer means the file is longer than its size said. It doubles, say from 101
            // to 202, but never past maxBytes + 1; once that is full too, the file is over the
            // cap.
            if (total == result.bytes.getSize())
            {
                if ((juce::int64) total > maxBytes)
                {
                    result.status = ReadStatus::tooLarge;
                    result.bytes.reset();
                    return result;
                }

                result.bytes.setSize ((size_t) juce::jmin ((juce::int64) total * 2, maxBytes + 1));
            }

            const auto got = ::read (descriptor.fd, static_cast<char*> (result.bytes.getData()) + total,
                                     result.bytes.getSize() - total);
            // Only a read of 0 ends the loop; a short read just goes round again for the rest.
            if (got == 0)
                break;

            if (got < 0)
            {
                // A signal interrupted the call before any data came, so the same read is tried
                // again.
                if (errno == EINTR)
                    continue;

                result.status = ReadStatus::unreadable;
                result.bytes.reset();
                return result;
            }

            total += (size_t) got;
        }

        if ((juce::int64) total > maxBytes)
        {
            result.status = ReadStatus::tooLarge;
            result.bytes.reset();
            return result;
        }

        // Cuts off the spare room, since asText and the empty-file test in SettingsStore go by the
        // block's size.
        result.bytes.setSize (total);
        return result;
    }

    FileStamp stampOf (const juce::File& file)
    {
        FileStamp stamp;
        struct stat info {};

        // stat follows links, so the stamp describes the target. Any failure gives the default
        // stamp.
        if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return stamp;

        stamp.exists = true;
        // Device and inode reveal a file replaced by a rename, as replaceFileTextSafely does, even
        // when size and times match.
        stamp.device = (juce::uint64) info.st_dev;
        stamp.inode = (juce::uint64) info.st_ino;
        stamp.mode = (juce::uint64) info.st_mode;
        stamp.size = (juce::int64) info.st_size;
       #if JUCE_MAC
        stamp.modifiedSeconds = (juce::int64) info.st_mtimespec.tv_sec;
        stamp.modifiedNanoseconds = (juce::int64) info.st_mtimespec.tv_nsec;
        // The change time also moves when only the metadata changes, or when the modification time
        // is set back.
        stamp.changedSeconds = (juce::int64) info.st_ctimespec.tv_sec;
        stamp.changedNanoseconds = (juce::int64) info.st_ctimespec.tv_nsec;
       #else
        stamp.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
        stamp.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
        stamp.changedSeconds = (juce::int64) info.st_ctim.tv_sec;
        stamp.changedNanoseconds = (juce::int64) info.st_ctim.tv_nsec;
       #endif
        return stamp;
    }
#else
    // Elsewhere JUCE's own calls: a regular file is one that exists and is no folder, and its
    // size is checked before and during the read.
    ReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes)
    {
        ReadResult result;

        if (! file.existsAsFile())
            return result;

        if (file.getSize() > maxBytes)
        {
            result.status = ReadStatus::tooLarge;
            return result;
        }

        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            result.status = ReadStatus::unreadable;
            return result;
        }

        // Asks for one byte over the cap: with a cap of 1000, getting 1001 bytes proves the file
        // too large, while 1000 is accepted.
        if (in.readIntoMemoryBlock (result.bytes, (ssize_t) maxBytes + 1) > (size_t) maxBytes)
        {
            result.status = ReadStatus::tooLarge;
            result.bytes.reset();
            return result;
        }

        // The bytes are not cleared when the stream reports an error, so callers have to look at
        // the status first.
        result.status = in.getStatus().wasOk() ? ReadStatus::ok : ReadStatus::unreadable;
        return result;
    }

    FileStamp stampOf (const juce::File& file)
    {
        FileStamp stamp;
        stamp.exists = file.exists();
        stamp.size = file.getSize();
        stamp.mode = file.isDirectory() ? 1 : 0;
        const auto modified = file.getLastModificationTime().toMilliseconds();
        // Splits milliseconds into two fields: 1234567 becomes 1234 seconds and 567000000
        // nanoseconds. Device, inode and change time keep their defaults here.
        stamp.modifiedSeconds = modified / 1000;
        stamp.modifiedNanoseconds = (modified % 1000) * 1000000;
        return stamp;
    }
#endif

    bool FileStamp::operator== (const FileStamp& other) const noexcept
    {
        // One differing field is enough, so a mere change of permissions on a POSIX system makes
        // the stamps unequal although the content is the same.
        return exists == other.exists && device == other.device && inode == other.inode && mode == other.mode
            && size == other.size && modifiedSeconds == other.modifiedSeconds
            && modifiedNanoseconds == other.modifiedNanoseconds && changedSeconds == other.changedSeconds
            && changedNanoseconds == other.changedNanoseconds;
    }
}
