// Reads one JSON request on standard input and writes its JSON answer on
// standard output. A bad request gets a message on standard error and exit code 1.
import { answerRequest, RequestError } from './requests';

async function readStandardInput(): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of process.stdin) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString('utf8');
}

function fail(message: string): never {
  process.stderr.write(`layout-cli: ${message}\n`);
  process.exit(1);
}

const text = await readStandardInput();
if (text.trim() === '') fail('expected one JSON request on standard input, got nothing');
let request: unknown;
try {
  request = JSON.parse(text);
} catch (error) {
  fail(`the request is not valid JSON: ${(error as Error).message}`);
}
let answer: unknown;
try {
  answer = answerRequest(request);
} catch (error) {
  if (error instanceof RequestError) fail(error.message);
  throw error;
}
process.stdout.write(`${JSON.stringify(answer)}\n`);
