/*
 * Places the first pages of other PDFs into the first page of a document as named form XObjects,
 * and gives the result as bytes. QvPlacePdfForms opens the document, turns each source into a form
 * with Form, enters it in the page's resources under the name from QvPdfFormName, and writes
 * everything to memory. Each PDF is held by a Pdf object, which owns the qpdf handle and turns its
 * errors into text. The sources must stay open until the writing is done.
 */
#include "toolbox/PdfForms.h"

#include <initializer_list>
#include <memory>

#include "toolbox/QpdfLibrary.h"

namespace {

// One PDF read by qpdf, its errors kept (never printed), freed with it.
struct Pdf {
  qpdf_data q = nullptr;
  // Reading does not throw: a failure stays in the handle for ok() to find. qpdf reads the bytes
  // in place, so the string must outlive this object.
  explicit Pdf(const std::string& bytes, const char* description) {
    q = QvQpdf().qpdf_init();
    QvQpdf().qpdf_silence_errors(q);
    QvQpdf().qpdf_set_suppress_warnings(q, QPDF_TRUE);
    QvQpdf().qpdf_read_memory(q, description, bytes.data(), bytes.size(), nullptr);
  }
  ~Pdf() { QvQpdf().qpdf_cleanup(&q); }
  // A copy would clean up the same handle a second time.
  Pdf(const Pdf&) = delete;
  Pdf& operator=(const Pdf&) = delete;
  bool ok() const { return !QvQpdf().qpdf_has_error(q); }
  // Fetching the error also clears it in qpdf, so ok() has to be asked first.
  std::string error() const {
    const char* detail = QvQpdf().qpdf_get_error_message_detail(q, QvQpdf().qpdf_get_error(q));
    return detail && *detail ? detail : "no PDF";
  }
};

// The four numbers of a box, x0 < x1 and y0 < y1.
bool Box(qpdf_data q, qpdf_oh array, double box[4]) {
  const auto& f = QvQpdf();
  if (!f.qpdf_oh_is_array(q, array) || f.qpdf_oh_get_array_n_items(q, array) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const qpdf_oh item = f.qpdf_oh_get_array_item(q, array, i);
    if (!f.qpdf_oh_is_number(q, item)) return false;
    box[i] = f.qpdf_oh_get_numeric_value(q, item);
  }
  // Refusing empty and reversed boxes also keeps Form from dividing by a zero width or height.
  return box[2] > box[0] && box[3] > box[1];
}

// A new array in q's document, each number written with at most six decimals.
qpdf_oh Numbers(qpdf_data q, std::initializer_list<double> values) {
  const auto& f = QvQpdf();
  const qpdf_oh array = f.qpdf_oh_new_array(q);
  for (const double v : values) f.qpdf_oh_append_item(q, array, f.qpdf_oh_new_real_from_double(q, v, 6));
  return array;
}

// The form of the source's first page in target: its content stream copied
// with its resources, the media box its box, mapped to the unit square. 0
// with why when the page is not one drawing.
qpdf_oh Form(qpdf_data target, const Pdf& source, std::string* why) {
  const auto& f = QvQpdf();
  qpdf_data q = source.q;
  if (f.qpdf_get_num_pages(q) < 1) {
    *why = "Ghostscript's PDF of it has no page";
    return 0;
  }
  const qpdf_oh page = f.qpdf_get_page_n(q, 0);
  qpdf_oh contents = f.qpdf_oh_get_key(q, page, "/Contents");
  // An array of one stream counts as that stream; longer arrays fail the stream test below.
  if (f.qpdf_oh_is_array(q, contents) && f.qpdf_oh_get_array_n_items(q, contents) == 1)
    contents = f.qpdf_oh_get_array_item(q, contents, 0);
  // A page that draws nothing has no content: its form is empty.
  const bool empty = f.qpdf_oh_is_null(q, contents);
  double box[4];
  if ((!empty && !f.qpdf_oh_is_stream(q, contents)) || !Box(q, f.qpdf_oh_get_key(q, page, "/MediaBox"), box)) {
    *why = "Ghostscript's PDF of it is not one page of one drawing";
    return 0;
  }
  qpdf_oh resources = f.qpdf_oh_get_key(q, page, "/Resources");
  // A page without resources gets an empty dictionary, so the form has one in either case.
  if (!f.qpdf_oh_is_dictionary(q, resources)) resources = f.qpdf_oh_new_dictionary(q);
  // Only indirect objects are copied between documents.
  if (f.qpdf_oh_get_object_id(q, resources) == 0) resources = f.qpdf_make_indirect_object(q, resources);
  qpdf_oh form = 0;
  if (empty) {
    static const unsigned char kNothing[1] = {0};
    // The stream has length 0; the byte only supplies an address to pass.
    form = f.qpdf_oh_new_stream(target);
    f.qpdf_oh_replace_stream_data(target, form, kNothing, 0, f.qpdf_oh_new_null(target), f.qpdf_oh_new_null(target));
  } else {
    form = f.qpdf_oh_copy_foreign_object(target, q, contents);
  }
  // The resources hang on the page and not on its content stream, so they need a copy of their
  // own.
  const qpdf_oh copied = f.qpdf_oh_copy_foreign_object(target, q, resources);
  // The calls above report no result themselves, and a failure may be kept in either handle, so
  // both are asked.
  if (f.qpdf_has_error(target) || f.qpdf_has_error(q)) {
    *why = "Ghostscript's PDF of it could not be read";
    return 0;
  }
  // The keys are set in the target's copy; the source's stream keeps its own dictionary.
  const qpdf_oh dict = f.qpdf_oh_get_dict(target, form);
  const double w = box[2] - box[0], h = box[3] - box[1];
  f.qpdf_oh_replace_key(target, dict, "/Type", f.qpdf_oh_new_name(target, "/XObject"));
  f.qpdf_oh_replace_key(target, dict, "/Subtype", f.qpdf_oh_new_name(target, "/Form"));
  f.qpdf_oh_replace_key(target, dict, "/BBox", Numbers(target, {box[0], box[1], box[2], box[3]}));
  // For the box 10 20 210 120 this is 0.005 0 0 0.01 -0.05 -0.2, which takes corner (10, 20) to
  // (0, 0) and (210, 120) to (1, 1).
  f.qpdf_oh_replace_key(target, dict, "/Matrix", Numbers(target, {1 / w, 0, 0, 1 / h, -box[0] / w, -box[1] / h}));
  f.qpdf_oh_replace_key(target, dict, "/Resources", copied);
  return form;
}

}  // namespace

// Names count from 1: form 0 is "QvPlaced1". A content stream has to use this name to draw the
// form.
std::string QvPdfFormName(size_t n) { return "QvPlaced" + std::to_string(n + 1); }

// On failure out is empty, why holds the reason and failed the index of the form at fault, or the
// number of forms when the fault is not in one of them: with three forms, 1 means the second and 3
// the document or the library.
bool QvPlacePdfForms(const std::string& document, const std::vector<const std::string*>& forms, std::string* out,
                     size_t* failed, std::string* why) {
  out->clear();
  *failed = forms.size();
  if (!QvQpdfAvailable()) {
    *why = "qpdf's library could not be loaded";
    return false;
  }
  const auto& f = QvQpdf();
  Pdf target(document, "document");
  if (!target.ok() || f.qpdf_get_num_pages(target.q) < 1) {
    *why = "its own PDF could not be read: " + target.error();
    return false;
  }
  const qpdf_data q = target.q;
  // The sources stay open until the document is written: their streams are
  // copied from them then.
  std::vector<std::unique_ptr<Pdf>> sources;
  const qpdf_oh xobjects = f.qpdf_oh_new_dictionary(q);
  for (size_t n = 0; n < forms.size(); ++n) {
    sources.push_back(std::make_unique<Pdf>(*forms[n], "placed"));
    *failed = n;
    if (!sources.back()->ok()) {
      *why = "Ghostscript's PDF of it could not be read";
      return false;
    }
    const qpdf_oh form = Form(q, *sources.back(), why);
    if (!form) return false;
    f.qpdf_oh_replace_key(q, xobjects, ("/" + QvPdfFormName(n)).c_str(), form);
  }
  *failed = forms.size();
  const qpdf_oh page = f.qpdf_get_page_n(q, 0);
  qpdf_oh resources = f.qpdf_oh_get_key(q, page, "/Resources");
  if (!f.qpdf_oh_is_dictionary(q, resources)) resources = f.qpdf_oh_new_dictionary(q);
  // Sets the page's whole /XObject entry; its other kinds of resources stay.
  f.qpdf_oh_replace_key(q, resources, "/XObject", xobjects);
  // Needed when the dictionary was made just now, as the page does not refer to it yet.
  f.qpdf_oh_replace_key(q, page, "/Resources", resources);
  // Every stream as it is, compressed or not; a plain cross-reference table.
  f.qpdf_init_write_memory(q);
  // These settings belong to the writer set up by the call above, so they must follow it and
  // precede qpdf_write.
  f.qpdf_set_stream_data_mode(q, qpdf_s_preserve);
  f.qpdf_set_decode_level(q, qpdf_dl_none);
  f.qpdf_set_compress_streams(q, QPDF_FALSE);
  f.qpdf_set_object_stream_mode(q, qpdf_o_disable);
  // The result is a set of flags, so warnings alone do not count as failure.
  if (f.qpdf_write(q) & QPDF_ERRORS || f.qpdf_has_error(q)) {
    *why = "the PDF could not be written: " + target.error();
    return false;
  }
  // The buffer is qpdf's and goes with target, so it is copied out here, by length because a PDF
  // may contain zero bytes.
  out->assign(reinterpret_cast<const char*>(f.qpdf_get_buffer(q)), f.qpdf_get_buffer_length(q));
  return true;
}
