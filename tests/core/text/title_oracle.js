// Reference forms of catalogue titles, computed with ECMAScript's own patterns, trim and
// lower-casing, for the C++ rules to agree with.
//
//   node title_oracle.js <table>
//
// The table has one title a line, "=" and its UTF-16 units in hexadecimal ("=0041 0042"), so
// any text survives the trip. Each output line is the JSON of one title's forms, texts written
// the same way.
'use strict';

const fs = require('fs');

const kTagPattern = /^\s*([A-Za-z0-9][A-Za-z0-9\-\+]{0,9})\s*[-|:]\s+/;
const leadingPipeTag = /^\s*\|[^|]{1,6}\|\s*/;
const leadingShortTag = /^\s*([a-z0-9]{1,8})\s*[-:|]\s*/;
const nonYearParens = /\((?!(19|20)\d{2}\))[^)]*\)/g;
const squareBrackets = /\[[^\]]*\]/g;
const notAlphaNum = /[^a-z0-9]/g;
const yearParens = /\((19|20)(\d{2})\)/;

const brandTags = [
  ['nf', 'Netflix'], ['nf-do', 'Netflix DO'], ['4k-nf', 'Netflix 4K'], ['amz', 'Amazon'],
  ['4k-amz', 'Amazon 4K'], ['d+', 'Disney+'], ['4k-d+', 'Disney+ 4K'], ['a+', 'Apple+'],
  ['4k-a+', 'Apple+ 4K'], ['vp', 'Viaplay'], ['prmt', 'Paramount'], ['dsc+', 'Discovery+'],
];

const knownLeadingTags = new Set((
  'en eng us usa uk gb ie au nz ca za in fr fra fre de deu ger es esp spa it ita pt por br bra nl ' +
  'nld dut se swe no nor dk dan fi fin pl pol ro rom gr gre tr tur ru rus ua ukr cz sk hu bg hr rs ' +
  'si al mk ar ara he il ir per kur hi hin tam tel urd ben jp jpn kr kor cn chi tw th vn id my ph ' +
  'pk mx cl co pe ve eg ma dz tn sa ae qa kw af lat latino multi exyu balkan nordic arabic french ' +
  'german italy india ' +
  '4k 8k uhd fhd hd sd hq lq 3d hevc h264 h265 x264 x265 1080 1080p 720 720p 480 480p cam ts hdcam ' +
  'hdrip webrip web bluray dvd raw vip ppv alt bkp backup new top vod sub subbed dub dubbed vostfr ' +
  'dolby atmos imax').split(' '));

function leadingTagCut(lower) {
  let cut = 0;
  for (let step = 0; step < 3; ++step) {
    const m = leadingShortTag.exec(lower.substring(cut));
    if (!m)
      break;
    const tag = m[1];
    if ((step > 0 || tag.length > 4) && !knownLeadingTags.has(tag))
      break;
    cut += m[0].length;
  }
  return cut;
}

// A length measured on text.toLowerCase() as a position of text: the first code-point
// boundary whose lower-cased prefix reaches it.
function inputPosition(text, lowerLength) {
  let reached = 0;
  let i = 0;
  while (i < text.length && reached < lowerLength) {
    const cp = text.codePointAt(i);
    const unit = String.fromCodePoint(cp);
    reached += unit.toLowerCase().length;
    i += unit.length;
  }
  return i;
}

function cutLeading(text, pattern) {
  const m = pattern.exec(text.toLowerCase());
  if (!m)
    return text;
  return text.substring(inputPosition(text, m[0].length));
}

function normaliseTitle(t) {
  let s = t.toLowerCase().trim();
  s = s.replace(leadingPipeTag, '');
  s = s.substring(leadingTagCut(s));
  s = s.replace(nonYearParens, '').replace(squareBrackets, '');
  return s.replace(notAlphaNum, '');
}

function plainSearchTitle(t) {
  let s = t.trim();
  s = cutLeading(s, leadingPipeTag);
  s = s.substring(inputPosition(s, leadingTagCut(s.toLowerCase())));
  s = s.replace(nonYearParens, '').replace(squareBrackets, '');
  return s.replace(/\s+/g, ' ').trim();
}

function displayTitle(t) {
  const trimmed = (t == null ? '' : t).trim();
  if (trimmed === '')
    return '';
  const m = kTagPattern.exec(trimmed);
  if (!m)
    return t;
  const rest = trimmed.substring(m[0].length).trim();
  if (rest.length < 2)
    return t;
  const entry = brandTags.find(([tag]) => tag === m[1].toLowerCase());
  return entry ? entry[1] + ' - ' + rest : t;
}

function yearOfTitle(t) {
  const m = yearParens.exec(t);
  return m ? parseInt(m[1] + m[2], 10) : null;
}

function languageTagOf(t) {
  const s = t.toLowerCase().trim();
  let m = /^\s*\|([^|]{1,6})\|\s*/.exec(s);
  if (!m)
    m = /^\s*([a-z0-9]{1,4})\s*[-:|]\s*/.exec(s);
  if (!m)
    return null;
  const tag = m[1].trim();
  return tag === '' ? null : tag;
}

const channelQualityWords = new Set(('fhd uhd hd sd hq lq 4k 8k uhd4k hevc h265 h264 x265 x264 1080 ' +
  '1080p 1080i 720 720p 576 576p 480 480p raw backup bk alt vip multi ma').split(' '));
const countryWords = new Set(('nz nzl newzealand uk gbr gb eng england unitedkingdom usa america aus ' +
  'australia irl ireland deu esp fra ita nld prt swe nor dnk pol rou grc tur rus bra mex zaf ind phl ' +
  'pak arab latino').split(' '));
const edgeCountryCodes = new Set(('au us ca ie za in ph pk fr de es it nl pt se no dk fi pl ro gr tr ' +
  'ru ar br mx be at').split(' '));
const regionMap = {
  nzl: 'nz', newzealand: 'nz', gbr: 'uk', gb: 'uk', eng: 'uk', england: 'uk', unitedkingdom: 'uk',
  america: 'us', usa: 'us', aus: 'au', australia: 'au', irl: 'ie', ireland: 'ie', deu: 'de',
  esp: 'es', fra: 'fr', ita: 'it', nld: 'nl', prt: 'pt', swe: 'se', nor: 'no', dnk: 'dk', pol: 'pl',
  rou: 'ro', grc: 'gr', tur: 'tr', rus: 'ru', bra: 'br', mex: 'mx', zaf: 'za', ind: 'in', phl: 'ph',
  pak: 'pk',
};
const numberWords = {
  one: '1', two: '2', three: '3', four: '4', five: '5', six: '6', seven: '7', eight: '8', nine: '9',
  ten: '10',
};
const synonyms = { ch: 'channel', chan: 'channel', sports: 'sport' };

function own(map, key) {
  return Object.prototype.hasOwnProperty.call(map, key) ? map[key] : key;
}

function channelNameKey(name) {
  let s = name.toLowerCase().trim();
  s = s.replace(/\([^)]*\)/g, ' ').replace(/\[[^\]]*\]/g, ' ').replace(/\|[^|]*\|/g, ' ');
  s = s.replace(/\+/g, ' plus ');
  const pieces = s.split(/[^a-z0-9]+/).filter((p) => p.length > 0);
  const words = new Set();
  const numbers = [];
  const regions = new Set();
  pieces.forEach((w, i) => {
    if (channelQualityWords.has(w))
      return;
    if (countryWords.has(w)) {
      regions.add(own(regionMap, w));
      return;
    }
    if ((i === 0 || i === pieces.length - 1) && edgeCountryCodes.has(w)) {
      regions.add(own(regionMap, w));
      return;
    }
    const word = own(synonyms, own(numberWords, w));
    if (/^[0-9]+$/.test(word))
      numbers.push(word);
    else
      words.add(word);
  });
  return { words: [...words].sort(), numbers, regions: [...regions].sort() };
}

function channelQualityScore(name) {
  const lower = name.toLowerCase();
  const stands = (word) => new RegExp('(^|[^a-z0-9])' + word + '([^a-z0-9]|$)').test(lower);
  let score = 0;
  if (stands('uhd') || stands('4k') || stands('fhd'))
    score += 3;
  if (stands('hd'))
    score += 2;
  if (stands('sd'))
    score -= 2;
  for (const word of ['raw', 'backup', 'bkp', 'alt', 'vip', 'test', 'ppv']) {
    if (stands(word))
      score -= 5;
  }
  return score;
}

const namedReferences = [
  ['&nbsp;', ' '], ['&amp;', '&'], ['&quot;', '"'], ['&apos;', "'"], ['&lt;', '<'], ['&gt;', '>'],
  ['&hellip;', '\u2026'], ['&mdash;', '\u2014'], ['&ndash;', '\u2013'], ['&lsquo;', '\u2018'],
  ['&rsquo;', '\u2019'], ['&ldquo;', '\u201C'], ['&rdquo;', '\u201D'],
];

function htmlToText(html) {
  let s = html.replace(/<\s*br\s*\/?\s*>/gi, '\n');
  s = s.replace(/<\s*\/\s*(p|div|li|tr|h[1-6])\s*>/gi, '\n');
  s = s.replace(/<[^>]*>/g, ' ');
  for (const [name, text] of namedReferences)
    s = s.split(name).join(text);
  s = s.replace(/&#(x?)([0-9a-fA-F]+);/g, (written, x, digits) => {
    // The digits must all read in the base; 0 and surrogates stay as written.
    if (!x && !/^[0-9]+$/.test(digits))
      return written;
    const value = parseInt(digits, x ? 16 : 10);
    if (value === 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      return written;
    return String.fromCodePoint(value);
  });
  s = s.replace(/[ \t]+/g, ' ');
  s = s.replace(/ *\n */g, '\n');
  s = s.replace(/\n{3,}/g, '\n\n');
  s = s.replace(/ +([,.;:!?])/g, '$1');
  return s.trim();
}

function toHex(text) {
  if (text == null)
    return null;
  const units = [];
  for (let i = 0; i < text.length; ++i)
    units.push(text.charCodeAt(i).toString(16).padStart(4, '0'));
  return units.join(' ');
}

function fromHex(line) {
  const parts = line.trim().split(/ +/).filter((p) => p.length > 0);
  return String.fromCharCode(...parts.map((p) => parseInt(p, 16)));
}

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (!line.startsWith('='))
    continue;
  const title = fromHex(line.substring(1));
  const key = channelNameKey(title);
  out.push(JSON.stringify({
    normalise: toHex(normaliseTitle(title)),
    plain: toHex(plainSearchTitle(title)),
    display: toHex(displayTitle(title)),
    year: yearOfTitle(title),
    language: toHex(languageTagOf(title)),
    words: key.words.map(toHex),
    numbers: key.numbers.map(toHex),
    regions: key.regions.map(toHex),
    quality: channelQualityScore(title),
    html: toHex(htmlToText(title)),
  }));
}
process.stdout.write(out.join('\n') + '\n');
