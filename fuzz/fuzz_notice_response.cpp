// Whatever a notice server sends, in whatever pieces it arrives, the answer
// reader reaches the same end as with the bytes in one piece, and a body
// it accepts is exactly the bytes after the header, no more than announced
// and never more than the limit.
//
// The first byte of the input chooses how the rest is cut into pieces.

#include "notices/NoticeResponse.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned seed = data[0];
    const QByteArrayView bytes(data + 1, static_cast<qsizetype>(size - 1));

    NoticeResponse whole;
    whole.add(bytes);
    whole.close();

    NoticeResponse pieces;
    qsizetype at = 0;
    unsigned cut = seed | 1;
    while (at < bytes.size()) {
        cut = cut * 1103515245u + 12345u;
        const qsizetype n = qMin<qsizetype>(bytes.size() - at, 1 + (cut >> 16) % 97);
        pieces.add(bytes.sliced(at, n));
        at += n;
    }
    pieces.close();

    check(whole.state() == pieces.state());
    check(whole.body() == pieces.body());
    check(whole.state() == NoticeResponse::State::Complete ||
          whole.state() == NoticeResponse::State::Failed);

    if (whole.state() == NoticeResponse::State::Failed) {
        check(whole.body().isEmpty());
        return 0;
    }
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    check(end >= 0 && end <= NoticeResponse::MaxHeader);
    check(whole.body().size() <= NoticeResponse::MaxBody);
    check(bytes.sliced(end + 4).startsWith(whole.body()));
    if (whole.length() >= 0)
        check(whole.body().size() == whole.length());
    else
        check(whole.body() == bytes.sliced(end + 4));
    check(bytes.first(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'))
              .toByteArray()
              .toLower()
              .contains("200 ok"));
    return 0;
}
