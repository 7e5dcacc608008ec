#pragma once

#include <juce_core/juce_core.h>

// Reading the files of the user folder (settings.json, default-state.xml, curve files), which may
// hold whatever a careless user, a broken disk or a hostile download left there. Only a regular
// file is read (a link is followed to what it points at), never more than a cap, and never with
// a call that can block: a FIFO or a device in place of a file is refused before it is opened,
// so a read can neither wait for a writer that never comes nor run on through /dev/zero.
namespace wendle::files
{
    enum class ReadStatus
    {
        ok,          // the whole file is in bytes
        missing,     // nothing there, or a folder (a folder is no file, as File::existsAsFile says)
        notRegular,  // a FIFO, socket or device, or a link to one
        tooLarge,    // more than the cap
        unreadable   // there, but it cannot be opened or read (permissions, an I/O error)
    };

    struct ReadResult
    {
        ReadStatus status = ReadStatus::missing;
        juce::MemoryBlock bytes;

        bool ok() const noexcept { return status == ReadStatus::ok; }

        // The bytes as text, decoded as File::loadFileAsString decodes a file (UTF-16 with a
        // byte-order mark, UTF-8, else 8-bit).
        juce::String asText() const;
    };

    // The whole of file when it is a regular file of at most maxBytes.
    ReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes);

    // Tells one version of a file from another without reading it: a write, a file renamed over
    // it or a link pointed elsewhere changes the stamp.
    struct FileStamp
    {
        bool exists = false;
        juce::uint64 device = 0, inode = 0, mode = 0;
        juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0, changedSeconds = 0, changedNanoseconds = 0;

        bool operator== (const FileStamp& other) const noexcept;
        bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
    };

    FileStamp stampOf (const juce::File& file);
}
