/**
 * @fileoverview Names the closure compiler must keep: what the module shares
 * with the page (host.js) and the browser tests, and the fields of the JSON it
 * reads and writes (the save's copy in localStorage, the package's index).
 * @externs
 */

/** @record */
function LatchkeyShared() {}

// The title's files the page fetched before the module (Module.earlyFiles).
/** @type {?} */ LatchkeyShared.prototype.path;
/** @type {?} */ LatchkeyShared.prototype.blob;
/** @type {?} */ LatchkeyShared.prototype.bitmap;
/** @type {?} */ LatchkeyShared.prototype.decoded;

// A save file's copy in localStorage: {time, data}.
/** @type {?} */ LatchkeyShared.prototype.time;
/** @type {?} */ LatchkeyShared.prototype.data;

// The start-up package's index: {files: [[path, size], ...]}.
/** @type {?} */ LatchkeyShared.prototype.files;

// Module.nodeRect's answer, from the test probe's JSON.
/** @type {?} */ LatchkeyShared.prototype.found;
/** @type {?} */ LatchkeyShared.prototype.active;
/** @type {?} */ LatchkeyShared.prototype.x;
/** @type {?} */ LatchkeyShared.prototype.y;
/** @type {?} */ LatchkeyShared.prototype.width;
/** @type {?} */ LatchkeyShared.prototype.height;
/** @type {?} */ LatchkeyShared.prototype.text;

// The file system calls of the page and the tests (Module.FS).
/** @type {?} */ LatchkeyShared.prototype.readFile;
/** @type {?} */ LatchkeyShared.prototype.syncfs;
/** @type {?} */ LatchkeyShared.prototype.analyzePath;
/** @type {?} */ LatchkeyShared.prototype.exists;
