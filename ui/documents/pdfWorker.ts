// The PDF library's worker as the app starts it: stream iteration first, then the
// library's own worker code, which listens for the page's messages.
import "./streamIteration";
import "pdfjs-dist/legacy/build/pdf.worker.min.mjs";
