/*
 * Presents a list of memory and file pieces as one continuous byte stream. The factories build the
 * segment list, the constructor adds up the total length and opens the device, and readData walks
 * the segments in order, moving current_, offset_ and served_ together. Files are opened only when
 * reading reaches them, so their lengths must be known beforehand.
 */
#include "api/one_shot_body.h"

#include <QRandomGenerator>

#include <algorithm>

namespace veltrix::api {

OneShotBody::OneShotBody(QList<Segment> segments, QObject* parent) : QIODevice(parent), segments_(std::move(segments)) {
  for (Segment& s : segments_) {
    // Memory segments get their length from the bytes themselves, which is why the factories can
    // pass 0 for them. A file segment keeps the length its creator gave.
    if (!s.filePath) s.length = s.bytes.size();
    total_ += s.length;
  }
  // Unbuffered makes QIODevice pass reads on to readData instead of reading ahead, so served_
  // follows what the reader has taken.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

OneShotBody* OneShotBody::fromBytes(const QByteArray& bytes, QObject* parent) {
  QList<Segment> segments;
  // Empty input gives no segments, so total_ is 0 and the first read already reports the end.
  if (!bytes.isEmpty()) segments.append(Segment{bytes, std::nullopt, 0});
  return new OneShotBody(std::move(segments), parent);
}

QByteArray OneShotBody::newBoundary() {
  QByteArray random(24, Qt::Uninitialized);
  for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
  // 24 bytes make 32 Base64 characters with no padding, so with the 8 of the prefix the boundary
  // has 40, below the 70 that multipart allows. The URL alphabet avoids the slash, which would
  // need quoting in a header.
  return "veltrix-" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

OneShotBody* OneShotBody::multipart(const QList<MultipartField>& fields, const QByteArray& boundary, QObject* parent) {
  QList<Segment> segments;
  QByteArray text;
  for (const MultipartField& field : fields) {
    // Names are ours (fixed field names), never user text.
    text += "--" + boundary + "\r\n";
    QByteArray disposition = "form-data; name=\"" + field.name.toUtf8() + '"';
    if (field.filePath) {
      disposition += "; filename=\"" + field.fileName.toUtf8() + '"';
      text += "Content-Type: " + field.contentType + "\r\n";
    }
    text += "Content-Disposition: " + disposition + "\r\n\r\n";
    if (field.filePath) {
      // The text gathered so far must become a segment before the file does, or the part's headers
      // would follow its content. The exchange leaves text empty for what comes next. A text field
      // followed by a file field gives three segments: the text part with the file's headers, the
      // file, and the line break with the closing boundary.
      segments.append(Segment{std::exchange(text, {}), std::nullopt, 0});
      segments.append(Segment{{}, field.filePath, field.length});
    } else {
      text += field.value;
    }
    text += "\r\n";
  }
  text += "--" + boundary + "--\r\n";
  segments.append(Segment{text, std::nullopt, 0});
  return new OneShotBody(std::move(segments), parent);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize) {
  // -1 tells the reader of a sequential device that the data has ended, where 0 would mean none
  // for now.
  if (served_ >= total_) return -1;
  qint64 done = 0;
  // One read may span segments. With segments of 10 and 5 bytes and maxSize 12, the first pass
  // copies 10 and moves current_ to 1, the second copies 2 and leaves offset_ at 2.
  while (done < maxSize && current_ < segments_.size()) {
    const Segment& s = segments_[current_];
    // The cap also holds for a file that has grown: no more than its announced length is read.
    const qint64 want = std::min(maxSize - done, s.length - offset_);
    qint64 got = 0;
    if (!s.filePath) {
      std::copy_n(s.bytes.constData() + offset_, want, data + done);
      got = want;
    } else {
      if (!file_) {
        file_ = std::make_unique<QFile>(*s.filePath);
        if (!file_->open(QIODevice::ReadOnly)) return -1;
      }
      // An empty file has want 0, so the read is skipped and the segment is completed below
      // instead of being taken for a failure.
      got = want > 0 ? file_->read(data + done, want) : 0;
      // A file that shrank since its length was taken cannot fill the
      // length already announced.
      if (got <= 0 && want > 0) return -1;
    }
    done += got;
    offset_ += got;
    served_ += got;
    if (offset_ == s.length) {
      // Releases the file before the next segment, since file_ being null is what makes the next
      // file segment open its own.
      file_.reset();
      offset_ = 0;
      ++current_;
    }
  }
  return done;
}

}  // namespace veltrix::api
